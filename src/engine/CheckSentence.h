#pragma once

#include <optional>
#include <string_view>

// The checksum field of a candidate: where its "*" stands (0-based) and the
// value its one or two hexadecimal digits give.
struct TChecksumField {
  std::size_t StarIndex;
  unsigned Value;
};

// Finds the first "*" among the last five characters and reads the digits
// behind it; nothing when the field is missing or malformed.
std::optional<TChecksumField> FindChecksumField(std::string_view candidate);

// Exclusive-or of the bytes of text.
unsigned XorOfBytes(std::string_view text);

// True when the candidate carries a correct NMEA 0183 checksum. Looks at
// nothing else: not the "$", the address field or the fields.
bool CheckSentence(std::string_view candidate);
