#include "CheckSentence.h"

#include <cstdint>
#include <cstring>

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::optional<TChecksumField> FindChecksumField(std::string_view candidate) {
  if (candidate.size() < 5) return std::nullopt;
  std::size_t star = candidate.size() - 5;
  while (star != candidate.size() && candidate[star] != '*') ++star;
  if (star == candidate.size()) return std::nullopt;

  // At most two characters behind the "*"; anything after them is not looked at.
  std::string_view digits = candidate.substr(star + 1, 2);
  while (!digits.empty() && IsBlank(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsBlank(digits.back())) digits.remove_suffix(1);
  if (digits.empty()) return std::nullopt;

  unsigned value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return TChecksumField{star, value};
}

unsigned XorOfBytes(std::string_view text) {
  // Eight bytes at a time: the exclusive-or of the words, folded in halves,
  // is that of their bytes, in either byte order.
  std::uint64_t words = 0;
  std::size_t i = 0;
  for (; text.size() - i >= sizeof words; i += sizeof words) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    words ^= word;
  }
  words ^= words >> 32;
  words ^= words >> 16;
  words ^= words >> 8;
  unsigned sum = static_cast<unsigned>(words & 0xFF);
  for (; i < text.size(); ++i) sum ^= static_cast<unsigned char>(text[i]);
  return sum;
}

bool CheckSentence(std::string_view candidate) {
  const auto field = FindChecksumField(candidate);
  // The first character, normally "$", is never part of the sum.
  if (!field) return false;
  const std::string_view covered =
      field->StarIndex > 1 ? candidate.substr(1, field->StarIndex - 1) : std::string_view();
  return XorOfBytes(covered) == field->Value;
}
