#pragma once
// The checksum test. Its parts are inline, as the scanner calls them for
// every line of a log.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "SentenceRules.h"

// The checksum field of a candidate: where its "*" stands (0-based) and the
// value its one or two hexadecimal digits give.
struct TChecksumField {
  std::size_t StarIndex;
  unsigned Value;
};

// The value of each byte as a hexadecimal digit, -1 for the others: a table,
// as digits and letters alternate at random in checksums and a test of the
// ranges would guess wrong about every third time.
inline constexpr auto HexDigitValues = [] {
  std::array<signed char, 256> values{};
  for (int byte = 0; byte < 256; ++byte) {
    values[static_cast<std::size_t>(byte)] = byte >= '0' && byte <= '9'   ? static_cast<signed char>(byte - '0')
                                             : byte >= 'A' && byte <= 'F' ? static_cast<signed char>(byte - 'A' + 10)
                                             : byte >= 'a' && byte <= 'f' ? static_cast<signed char>(byte - 'a' + 10)
                                                                          : -1;
  }
  return values;
}();

inline int HexDigitValue(char c) { return HexDigitValues[static_cast<unsigned char>(c)]; }

// A word whose lowest count bytes are each byte.
constexpr std::uint64_t RepeatedByte(unsigned char byte, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i != count; ++i) word = word << 8 | byte;
  return word;
}

// Where the first "*" among the last ChecksumFieldReach characters stands,
// or size. On a little-endian processor they are tested at once: a byte
// equal to "*" becomes zero, and the lowest zero byte of a word is found
// exactly.
inline std::size_t FindChecksumStar(std::string_view candidate) {
  constexpr std::size_t reach = ChecksumFieldReach;
  const std::size_t size = candidate.size();
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t last;
    static_assert(reach <= sizeof last);
    if (size >= sizeof last) {
      std::memcpy(&last, candidate.data() + size - sizeof last, sizeof last);
      const std::uint64_t stars = (last >> 8 * (sizeof last - reach)) ^ RepeatedByte(ChecksumStar, reach);
      const std::uint64_t zeros = (stars - RepeatedByte(0x01, reach)) & ~stars & RepeatedByte(0x80, reach);
      return zeros == 0 ? size : size - reach + static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8;
    }
  }
  std::size_t star = size - reach;
  while (star != size && candidate[star] != ChecksumStar) ++star;
  return star;
}

// The value of the usual checksum field, "*" and two digits that end the
// candidate with no "*" before it among the last ChecksumFieldReach
// characters, or -1 when the candidate does not end so. That is the field of
// nearly every sentence.
inline int UsualChecksumValue(std::string_view candidate) {
  const std::size_t size = candidate.size();
  if (size < ChecksumFieldReach) return -1;
  const std::size_t star = size - UsualChecksumFieldLength;
  if (candidate[star] != ChecksumStar) return -1;
  for (std::size_t before = ChecksumFieldReach; before != UsualChecksumFieldLength; --before)
    if (candidate[size - before] == ChecksumStar) return -1;
  static_assert(MaxChecksumDigits == 2, "the value is read as two digits");
  const int high = HexDigitValue(candidate[star + 1]);
  const int low = HexDigitValue(candidate[star + 2]);
  return (high | low) >= 0 ? high * 16 + low : -1;
}

// Finds the first "*" among the last ChecksumFieldReach characters and reads
// the digits behind it; nothing when the field is missing or malformed.
inline std::optional<TChecksumField> FindChecksumField(std::string_view candidate) {
  if (const int usual = UsualChecksumValue(candidate); usual >= 0)
    return TChecksumField{candidate.size() - UsualChecksumFieldLength, static_cast<unsigned>(usual)};
  if (candidate.size() < ChecksumFieldReach) return std::nullopt;
  const std::size_t star = FindChecksumStar(candidate);
  if (star == candidate.size()) return std::nullopt;

  // Anything behind the digits' places is not looked at.
  std::string_view digits = candidate.substr(star + 1, MaxChecksumDigits);
  while (!digits.empty() && IsChecksumBlank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsChecksumBlank(digits.back())) digits.remove_suffix(1);
  if (digits.empty()) return std::nullopt;

  unsigned value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return TChecksumField{star, value};
}

// The exclusive-or of the eight bytes of a word, in either byte order.
inline unsigned XorOfWordBytes(std::uint64_t word) {
  word ^= word >> 32;
  word ^= word >> 16;
  word ^= word >> 8;
  return static_cast<unsigned>(word & 0xFF);
}

// Exclusive-or of the bytes of text.
inline unsigned XorOfBytes(std::string_view text) {
  // Eight bytes at a time: the exclusive-or of the words, folded in halves,
  // is that of their bytes.
  std::uint64_t words = 0;
  std::size_t i = 0;
  for (; text.size() - i >= sizeof words; i += sizeof words) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    words ^= word;
  }
  const std::size_t rest = text.size() - i;
  if constexpr (std::endian::native == std::endian::little) {
    // The rest as the top bytes of the word that ends with the text.
    if (rest != 0 && text.size() >= sizeof words) {
      std::uint64_t last;
      std::memcpy(&last, text.data() + text.size() - sizeof last, sizeof last);
      return XorOfWordBytes(words ^ (last >> (8 * (sizeof last - rest))));
    }
  }
  unsigned sum = XorOfWordBytes(words);
  for (; i < text.size(); ++i) sum ^= static_cast<unsigned char>(text[i]);
  return sum;
}

// True when the candidate carries a correct NMEA 0183 checksum (rules 5 and
// 6 of SentenceRules.h). Looks at nothing else: not the "$", the address
// field or the fields.
bool CheckSentence(std::string_view candidate);
