#include "CheckSentence.h"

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
  const std::size_t star = candidate.find('*', candidate.size() - 5);
  if (star == std::string_view::npos) return std::nullopt;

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
  unsigned sum = 0;
  for (char c : text) sum ^= static_cast<unsigned char>(c);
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
