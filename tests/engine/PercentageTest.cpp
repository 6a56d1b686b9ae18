#include <gtest/gtest.h>

#include "Percentage.h"

namespace {

struct TPercentageCase {
  std::uint64_t BytesRead;
  std::uint64_t InputSize;
  const NativeChar* Expected;
};

const TPercentageCase PercentageCases[] = {
    {0, 100, NATIVE("0.0")},
    {4096, 8192, NATIVE("50.0")},
    {1, 3, NATIVE("33.3")},
    {2, 3, NATIVE("66.7")},
    {1, 8, NATIVE("12.5")},
    {1, 16, NATIVE("6.3")},    // 6.25 exactly: a half rounds away from zero
    {3, 16, NATIVE("18.8")},   // 18.75 exactly
    {1, 1600, NATIVE("0.1")},  // 0.0625
    {1, 2000, NATIVE("0.1")},  // 0.05 is stored a little above a half
    {3, 2000, NATIVE("0.1")},  // 0.15 is stored a little below a half
    {999, 1000, NATIVE("99.9")},
    {9995, 10000, NATIVE("100.0")},
    {8192, 4096, NATIVE("200.0")},  // an input that grew while it was read
    {std::uint64_t{1} << 62, 1, NATIVE("461168601842738790400.0")},
    {123, 0, NATIVE("100.0")},  // the input was empty when it was opened
};

TEST(Percentage, OneDecimalWithExactHalvesRoundedAwayFromZero) {
  for (const TPercentageCase& c : PercentageCases)
    EXPECT_EQ(FormatPercentage(c.BytesRead, c.InputSize, NATIVE('.')), c.Expected)
        << c.BytesRead << " of " << c.InputSize;
}

TEST(Percentage, UsesTheGivenDecimalSeparator) { EXPECT_EQ(FormatPercentage(1, 2, NATIVE(',')), NATIVE("50,0")); }

TEST(Percentage, DecimalText) {
  EXPECT_EQ(DecimalText(0), NATIVE("0"));
  EXPECT_EQ(DecimalText(-42), NATIVE("-42"));
  EXPECT_EQ(DecimalText(2147483647), NATIVE("2147483647"));
}

}  // namespace
