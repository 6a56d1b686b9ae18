#include "Percentage.h"

#include <bit>
#include <charconv>
#include <cmath>

NativeChar DecimalSeparator = NATIVE('.');

namespace {

NativeString Widen(const char* begin, const char* end) { return NativeString(begin, end); }

double Percentage(std::uint64_t bytesRead, std::uint64_t inputSize) {
  // An empty input shows 100.0: the file grew after it was opened.
  return inputSize == 0 ? 100.0 : static_cast<double>(bytesRead) / static_cast<double>(inputSize) * 100.0;
}

// Beyond this a double is integral, with no digit to round.
constexpr double IntegralLimit = 0x1p52;

// The tenths of an exact non-negative double below IntegralLimit, a half
// rounded up. The value is mantissa * 2^exponent, so the hundredths truncate
// exactly by a shift.
std::uint64_t RoundedTenths(double value) {
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;
  const std::uint64_t hundredths = shift >= 64 ? 0 : (mantissa * 100) >> shift;
  return hundredths / 10 + (hundredths % 10 >= 5 ? 1 : 0);
}

NativeString FormatOneDecimal(double value, NativeChar separator) {
  char digits[400];
  if (value >= IntegralLimit) {
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 0).ptr;
    return Widen(digits, end) + separator + NATIVE('0');
  }
  const std::uint64_t tenths = RoundedTenths(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
  return Widen(digits, end) + separator + static_cast<NativeChar>('0' + tenths % 10);
}

}  // namespace

NativeString FormatPercentage(std::uint64_t bytesRead, std::uint64_t inputSize, NativeChar separator) {
  return FormatOneDecimal(Percentage(bytesRead, inputSize), separator);
}

std::uint64_t PercentageKey(std::uint64_t bytesRead, std::uint64_t inputSize) {
  const double value = Percentage(bytesRead, inputSize);
  // An integral value's bits lie above every count of tenths below the limit.
  if (value >= IntegralLimit) return std::bit_cast<std::uint64_t>(value);
  return RoundedTenths(value);
}

NativeString DecimalText(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return Widen(digits, end);
}
