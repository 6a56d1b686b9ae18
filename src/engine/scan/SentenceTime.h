#pragma once
// The UTC time of day that a kept sentence carries, as the sentence writes
// it: the field that holds it in the sentences that give a fix or the time
// itself, whatever their talker.
//
//   $GPGGA,123519.00,4807.038,N,...*47       time in field 1
//   $GPGLL,4916.45,N,12311.12,W,225444,A*1D  time in field 5

#include <optional>
#include <string_view>

#include "LogTime.h"

// The time field of a sentence, from 1 after the address field, by the
// sentence letters behind the talker ("GGA" in "GPGGA"); 0 for a sentence
// that carries none.
std::size_t TimeFieldOf(std::string_view address);

// The time in a field's text: "hhmmss", hours 00 to 23, minutes 00 to 59,
// seconds 00 to 60 (a leap second), then optionally "." and one to
// TUtcTime::MaxFractionDigits digits. Nothing for anything else, an empty
// field (a receiver without a fix) included.
std::optional<TUtcTime> ReadUtcTime(std::string_view field);

// The time of a sentence ("$GPRMC,225446.33,A,...*hh"), when it carries one.
std::optional<TUtcTime> ReadSentenceTime(std::string_view sentence);
