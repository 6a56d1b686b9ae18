#pragma once
// The UTC time of day that a kept sentence carries, as the sentence writes
// it: the field that holds it in the sentences that give a fix or the time
// itself, whatever their talker.
//
//   $GPGGA,123519.00,4807.038,N,...*47       time in field 1
//   $GPGLL,4916.45,N,12311.12,W,225444,A*1D  time in field 5

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "SentenceRules.h"

// A time of day as a sentence writes it, "hhmmss" with up to
// MaxFractionDigits decimals of the second, and its milliseconds since
// midnight.
struct TUtcTime {
  static constexpr std::size_t MaxFractionDigits = 6;
  static constexpr std::size_t MaxLength = 7 + MaxFractionDigits;

  std::uint32_t Milliseconds = 0;
  std::array<char, MaxLength> Characters{};  // zero behind the text
  std::uint8_t Length = 0;

  std::string_view Text() const { return {Characters.data(), Length}; }
  bool operator==(const TUtcTime&) const = default;
};

inline constexpr std::size_t TalkerLength = 2;
inline constexpr std::size_t SentenceLettersLength = AddressFieldLength - TalkerLength;

// The sentence letters ("GGA") as one number, so that a kind is told by
// comparing numbers.
constexpr std::uint32_t SentenceLettersKey(std::string_view letters) {
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < SentenceLettersLength; ++i) key = key << 8 | static_cast<unsigned char>(letters[i]);
  return key;
}

// The time field of a sentence, from 1 after the address field, by the
// sentence letters behind the talker ("GGA" in "GPGGA"); 0 for a sentence
// that carries none. RMC, GGA, GNS: fixes; GLL: a position with its time
// behind it; ZDA: time and date; GBS, GST, GRS: a fix's errors and
// residuals, stamped with its time.
constexpr std::size_t TimeFieldOf(std::string_view address) {
  if (address.size() != AddressFieldLength) return 0;
  switch (SentenceLettersKey(address.substr(TalkerLength))) {
  case SentenceLettersKey("RMC"):
  case SentenceLettersKey("GGA"):
  case SentenceLettersKey("GNS"):
  case SentenceLettersKey("ZDA"):
  case SentenceLettersKey("GBS"):
  case SentenceLettersKey("GST"):
  case SentenceLettersKey("GRS"):
    return 1;
  case SentenceLettersKey("GLL"):
    return 5;
  default:
    return 0;
  }
}

// The time in a field's text: "hhmmss", hours 00 to 23, minutes 00 to 59,
// seconds 00 to 60 (a leap second), then optionally "." and one to
// TUtcTime::MaxFractionDigits digits. Nothing for anything else, an empty
// field (a receiver without a fix) included.
std::optional<TUtcTime> ReadUtcTime(std::string_view field);

// Where field number field (from 1 behind the address field) of a kept
// sentence begins, behind its field-th ","; npos where it has fewer.
std::size_t FieldStart(std::string_view sentence, std::size_t field);

// The text of the field of a kept sentence that begins at at (at most its
// length), where its
// kind carries the time ("225446.33" in "$GPRMC,225446.33,A,...*hh", at 7):
// up to the next "," or the checksum field's "*". A field longer than any
// time is given up to one character beyond that length only, and one that
// holds a "*" as none.
std::string_view TimeTextAt(std::string_view sentence, std::size_t at);

// The text of field number field of a kept sentence, as TimeTextAt gives
// it; empty where the sentence does not reach it.
std::string_view TimeTextOf(std::string_view sentence, std::size_t field);

// The time of a kept sentence, when it carries one.
std::optional<TUtcTime> ReadSentenceTime(std::string_view sentence);
