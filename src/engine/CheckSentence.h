#pragma once
// The checksum test. Its parts are inline, as the scanner calls them for
// every line of a log.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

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

// Where the first "*" among the last five characters stands, or size. On a
// little-endian processor the five are tested at once: a byte equal to "*"
// becomes zero, and the lowest zero byte of a word is found exactly.
inline std::size_t FindChecksumStar(std::string_view candidate) {
  const std::size_t size = candidate.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= 8) {
      std::uint64_t last;
      std::memcpy(&last, candidate.data() + size - sizeof last, sizeof last);
      const std::uint64_t stars = (last >> 24) ^ 0x2A2A2A2A2Aull;
      const std::uint64_t zeros = (stars - 0x0101010101ull) & ~stars & 0x8080808080ull;
      return zeros == 0 ? size : size - 5 + static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8;
    }
  }
  std::size_t star = size - 5;
  while (star != size && candidate[star] != '*') ++star;
  return star;
}

// The value of the usual checksum field, "*" and two digits that end the
// candidate with no "*" among the two characters before it, or -1 when the
// candidate does not end so. That is the field of nearly every sentence.
inline int UsualChecksumValue(std::string_view candidate) {
  const std::size_t size = candidate.size();
  if (size < 5 || candidate[size - 3] != '*' || candidate[size - 4] == '*' || candidate[size - 5] == '*') return -1;
  const int high = HexDigitValue(candidate[size - 2]);
  const int low = HexDigitValue(candidate[size - 1]);
  return (high | low) >= 0 ? high * 16 + low : -1;
}

// Finds the first "*" among the last five characters and reads the digits
// behind it; nothing when the field is missing or malformed.
inline std::optional<TChecksumField> FindChecksumField(std::string_view candidate) {
  if (const int usual = UsualChecksumValue(candidate); usual >= 0)
    return TChecksumField{candidate.size() - 3, static_cast<unsigned>(usual)};
  if (candidate.size() < 5) return std::nullopt;
  const std::size_t star = FindChecksumStar(candidate);
  if (star == candidate.size()) return std::nullopt;

  // At most two characters behind the "*"; anything after them is not looked
  // at. Blanks (codes up to 32) around the digits are left out.
  std::string_view digits = candidate.substr(star + 1, 2);
  while (!digits.empty() && static_cast<unsigned char>(digits.front()) <= 32) digits.remove_prefix(1);
  while (!digits.empty() && static_cast<unsigned char>(digits.back()) <= 32) digits.remove_suffix(1);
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

// True when the candidate carries a correct NMEA 0183 checksum. Looks at
// nothing else: not the "$", the address field or the fields.
bool CheckSentence(std::string_view candidate);
