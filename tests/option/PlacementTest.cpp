#include <gtest/gtest.h>

#include "TestSupport.h"
#include "option.h"

namespace {

struct TPlacementCase {
  const char* Legend;
  RECT Work;
  int Width, Height;
  int Top, Left;                  // passed in
  int ExpectedTop, ExpectedLeft;  // given back
};

void PrintTo(const TPlacementCase& c, std::ostream* out) { *out << c.Legend; }

class Clamping : public testing::TestWithParam<TPlacementCase> {};

TEST_P(Clamping, PullsTheWindowIntoTheWorkArea) {
  const TPlacementCase& c = GetParam();
  int top = c.Top, left = c.Left;
  ClampPosition(c.Work, c.Width, c.Height, left, top);
  EXPECT_EQ(top, c.ExpectedTop) << c.Legend;
  EXPECT_EQ(left, c.ExpectedLeft) << c.Legend;
}

constexpr RECT Work = {0, 0, 1280, 760};

const TPlacementCase ClampingCases[] = {
    {"inside", Work, 300, 200, 100, 100, 100, 100},
    {"out on the left", Work, 300, 200, 100, -50, 100, 0},
    {"out at the bottom", Work, 300, 200, 700, 100, 560, 100},
    {"out on the right", Work, 300, 200, 100, 1100, 100, 980},
    {"out at the top", Work, 300, 200, -20, 100, 0, 100},
    {"out at the bottom right", Work, 300, 200, 900, 1200, 560, 980},
    {"wider, out on the left: right edges meet", Work, 1400, 200, 100, -300, 100, -120},
    {"wider, out on the right: right edges meet", Work, 1400, 200, 100, 100, 100, -120},
    {"taller, out at the top: top edges meet", Work, 300, 900, -50, 100, 0, 100},
    {"taller, out at the bottom: top edges meet", Work, 300, 900, 100, 100, 0, 100},
    {"on a monitor left of and above the primary", {-1920, -1080, 0, -40}, 300, 200, -1100, -1950, -1080, -1920},
};

INSTANTIATE_TEST_SUITE_P(Cases, Clamping, testing::ValuesIn(ClampingCases));

RECT PrimaryWorkArea() {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

TEST(FitFormPosition, CentresOnBothAxesWithoutMovingTheWindow) {
  TTestWindow window(100, 100, 301, 201);
  const RECT work = PrimaryWorkArea();
  int top = NoPosition, left = 5;
  FitFormPosition(window, top, left);
  EXPECT_EQ(top, work.top + (work.bottom - work.top - 201) / 2);
  EXPECT_EQ(left, work.left + (work.right - work.left - 301) / 2);
  EXPECT_EQ(window.Top(), 100);
  EXPECT_EQ(window.Left(), 100);
}

// The window goes to the stored position first, so the monitor found is the
// one there; the caller then places it at the fitted position.
TEST(FitFormPosition, MovesToTheStoredPositionThenClampsIntoTheNearestWorkArea) {
  const RECT work = PrimaryWorkArea();
  const struct {
    const char* Legend;
    int Top, Left, ExpectedTop, ExpectedLeft;
  } cases[] = {
      {"partly out at the bottom left", work.bottom - 50, work.left - 40, work.bottom - 200, work.left},
      {"on no monitor, below right", 5000, 5000, work.bottom - 200, work.right - 300},
      {"on no monitor, above left", -5000, -5000, work.top, work.left},
  };
  for (const auto& c : cases) {
    TTestWindow window(100, 100, 300, 200);
    int top = c.Top, left = c.Left;
    FitFormPosition(window, top, left);
    EXPECT_EQ(window.Top(), c.Top) << c.Legend;
    EXPECT_EQ(window.Left(), c.Left) << c.Legend;
    EXPECT_EQ(top, c.ExpectedTop) << c.Legend;
    EXPECT_EQ(left, c.ExpectedLeft) << c.Legend;
  }
}

TEST(GetWorkArea, IsTheWorkAreaOfTheNearestMonitor) {
  const RECT work = PrimaryWorkArea();
  for (const POINT at : {POINT{100, 100}, POINT{5000, 5000}, POINT{-5000, 300}}) {
    TTestWindow window(at.x, at.y, 300, 200);
    const RECT found = GetWorkArea(window.Handle());
    EXPECT_TRUE(EqualRect(&found, &work)) << "window at " << at.x << ", " << at.y << ": " << found.left << ", "
                                          << found.top << ", " << found.right << ", " << found.bottom;
  }
}

}  // namespace
