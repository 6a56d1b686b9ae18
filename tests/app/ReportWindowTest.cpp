// The report window itself: its Close button, its smallest size, its layout
// and where it first comes up.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Report.h"
#include "main.h"

namespace {

// A report window of its own per test, so that each first placement is one.
class ReportWindowTest : public testing::Test {
protected:
  void TearDown() override { FormMain->CentreInWorkArea(); }

  TFormReport Report;
};

TEST_F(ReportWindowTest, TheCloseButtonHidesItAndTheLinesStay) {
  Report.ClearReportLog();
  Report.AppendReportLine(L"* Can not open: a.nmea");
  Report.ShowReport(TActivation::Activate);
  ASSERT_TRUE(Report.Visible());
  SendMessageW(Report.Button1.Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(Report.Visible());
  EXPECT_TRUE(IsWindow(Report.Handle())) << "hidden, never destroyed";
  Report.ShowReport(TActivation::Activate);
  EXPECT_EQ(Report.Memo1.Lines(), std::vector<std::wstring>{L"* Can not open: a.nmea"});
  // Its close box does the same.
  PostMessageW(Report.Handle(), WM_CLOSE, 0, 0);
  Application.ProcessMessages();
  EXPECT_FALSE(Report.Visible());
}

TEST_F(ReportWindowTest, ItStopsAt250By120AndTheLayoutKeepsItsMargins) {
  Report.ShowReport(TActivation::Activate);
  struct TSize {
    int Width;
    int Height;
    int ExpectedWidth;
    int ExpectedHeight;
  };
  const TSize sizes[] = {{100, 50, 250, 120}, {250, 120, 250, 120}, {700, 450, 700, 450}, {300, 100, 300, 120}};
  for (const TSize& size : sizes) {
    SCOPED_TRACE(std::to_string(size.Width) + " x " + std::to_string(size.Height));
    MoveWindow(Report.Handle(), Report.Left(), Report.Top(), size.Width, size.Height, TRUE);
    EXPECT_EQ(Report.Width(), size.ExpectedWidth);
    EXPECT_EQ(Report.Height(), size.ExpectedHeight);
    const TMemo& memo = Report.Memo1;
    const TButton& close = Report.Button1;
    EXPECT_EQ(memo.Left(), 8);
    EXPECT_EQ(memo.Top(), 8);
    EXPECT_EQ(memo.Left() + memo.Width(), Report.ClientWidth() - 8) << "8 pixels right of the text box";
    EXPECT_EQ(memo.Height(), Report.ClientHeight() - 40);
    EXPECT_EQ(close.Top(), memo.Top() + memo.Height() + 5);
    EXPECT_EQ(close.Left() + close.Width(), memo.Left() + memo.Width()) << "the button lines up with the box";
    EXPECT_EQ(close.Width(), 46);
    EXPECT_EQ(close.Height(), 20);
  }
}

TEST_F(ReportWindowTest, FirstShownNearAnEdgeItStaysInsideTheWorkAreaOnAllFourSides) {
  const RECT work = GetWorkArea(FormMain->Handle());
  struct TPlace {
    const char* Legend;
    int Left;
    int Top;
  };
  const TPlace places[] = {
      {"bottom right", work.right - FormMain->Width(), work.bottom - FormMain->Height()},
      {"top left", work.left, work.top},
      {"partly off the bottom right", work.right - 100, work.bottom - 40},
  };
  for (const TPlace& place : places) {
    SCOPED_TRACE(place.Legend);
    FormMain->SetLeft(place.Left);
    FormMain->SetTop(place.Top);
    TFormReport report;  // never shown before
    report.ShowReport(TActivation::Activate);
    EXPECT_GE(report.Left(), work.left);
    EXPECT_GE(report.Top(), work.top);
    EXPECT_LE(report.Left() + report.Width(), work.right) << "its Close button stays reachable";
    EXPECT_LE(report.Top() + report.Height(), work.bottom);
  }
}

}  // namespace
