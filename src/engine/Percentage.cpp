#include "Percentage.h"

#include <charconv>
#include <cmath>

NativeChar DecimalSeparator = NATIVE('.');

namespace {

NativeString Widen(const char* begin, const char* end) { return NativeString(begin, end); }

// One decimal of an exact non-negative double, a half rounded up. The value
// is mantissa * 2^exponent, so the hundredths truncate exactly by a shift.
NativeString FormatOneDecimal(double value, NativeChar separator) {
  char digits[400];
  if (value >= 0x1p52) {
    // Integral already: no digit to round.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 0).ptr;
    return Widen(digits, end) + separator + NATIVE('0');
  }
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;
  const std::uint64_t hundredths = shift >= 64 ? 0 : (mantissa * 100) >> shift;
  const std::uint64_t tenths = hundredths / 10 + (hundredths % 10 >= 5 ? 1 : 0);
  const auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
  return Widen(digits, end) + separator + static_cast<NativeChar>('0' + tenths % 10);
}

}  // namespace

NativeString FormatPercentage(std::uint64_t bytesRead, std::uint64_t inputSize, NativeChar separator) {
  if (inputSize == 0) return FormatOneDecimal(100.0, separator);
  return FormatOneDecimal(static_cast<double>(bytesRead) / static_cast<double>(inputSize) * 100.0, separator);
}

NativeString DecimalText(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return Widen(digits, end);
}
