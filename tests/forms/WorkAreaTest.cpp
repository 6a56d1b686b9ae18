#include <gtest/gtest.h>

#include "WorkArea.h"

namespace {

using enum TWorkAreaEdge;

struct TCentreCase {
  const char* Legend;
  RECT Area;
  int Width, Height;
  int ExpectedLeft, ExpectedTop;
};

void PrintTo(const TCentreCase& c, std::ostream* out) { *out << c.Legend; }

class CentreIn : public testing::TestWithParam<TCentreCase> {};

TEST_P(CentreIn, HalvesTheDifferenceTowardZero) {
  const TCentreCase& c = GetParam();
  int left = 0, top = 0;
  ::CentreIn(c.Area, c.Width, c.Height, left, top);
  EXPECT_EQ(left, c.ExpectedLeft) << c.Legend;
  EXPECT_EQ(top, c.ExpectedTop) << c.Legend;
}

const TCentreCase CentreCases[] = {
    {"differences of 101", {0, 0, 1301, 901}, 1200, 800, 50, 50},
    {"differences of -101", {0, 0, 1099, 699}, 1200, 800, -50, -50},
    {"area left of and above the primary", {-1920, -1080, 0, 0}, 300, 200, -1110, -640},
};

INSTANTIATE_TEST_SUITE_P(Cases, CentreIn, testing::ValuesIn(CentreCases));

struct TClampCase {
  const char* Legend;
  TClampOrder Order;
  int Width, Height;
  int Left, Top;                  // passed in
  int ExpectedLeft, ExpectedTop;  // given back
};

void PrintTo(const TClampCase& c, std::ostream* out) { *out << c.Legend; }

class ClampToWorkArea : public testing::TestWithParam<TClampCase> {};

TEST_P(ClampToWorkArea, EachEdgeInTurnAndTheLastOfAnAxisWins) {
  const TClampCase& c = GetParam();
  constexpr RECT work = {0, 0, 1280, 760};
  int left = c.Left, top = c.Top;
  ::ClampToWorkArea(work, c.Width, c.Height, c.Order, left, top);
  EXPECT_EQ(left, c.ExpectedLeft) << c.Legend;
  EXPECT_EQ(top, c.ExpectedTop) << c.Legend;
}

// The orders of the report window, the main window and the Browse dialog.
constexpr TClampOrder NearLast = {Right, Bottom, Left, Top};
constexpr TClampOrder RightAndTopLast = {Left, Bottom, Right, Top};
constexpr TClampOrder FarLast = {Top, Bottom, Left, Right};

const TClampCase ClampCases[] = {
    {"inside", NearLast, 300, 200, 100, 100, 100, 100},
    {"out at the top left", RightAndTopLast, 300, 200, -50, -20, 0, 0},
    {"out at the bottom right", FarLast, 300, 200, 1200, 900, 980, 560},
    {"larger, near edges last", NearLast, 1400, 900, 100, 100, 0, 0},
    {"larger, right and top last", RightAndTopLast, 1400, 900, 100, 100, -120, 0},
    {"larger, far edges last", FarLast, 1400, 900, 100, 100, -120, -140},
    {"larger, beyond the near edges, far edges last", FarLast, 1400, 900, -300, -300, -120, -140},
    {"larger, beyond the far edges, near edges last", NearLast, 1400, 900, 1500, 1000, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClampToWorkArea, testing::ValuesIn(ClampCases));

}  // namespace
