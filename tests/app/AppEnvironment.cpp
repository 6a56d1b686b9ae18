// The window program's forms, created once per test process as the program
// creates them: the main window first, then the hidden report window.
#include <gtest/gtest.h>

#include <memory>

#include "AppTestSupport.h"
#include "Report.h"
#include "main.h"

namespace {

class TAppEnvironment : public testing::Environment {
public:
  void SetUp() override {
    RecordErrorBoxes();
    // The test runner's own arguments are no file names to convert.
    FirstActivation = false;
    FFormMain = std::make_unique<TFormMain>();
    FormMain = FFormMain.get();
    FFormReport = std::make_unique<TFormReport>();
    FormReport = FFormReport.get();
    FormMain->CentreInWorkArea();
    FormMain->Show();
    Application.ProcessMessages();
  }
  void TearDown() override {
    FFormReport.reset();
    FFormMain.reset();
    FormReport = nullptr;
    FormMain = nullptr;
  }

private:
  std::unique_ptr<TFormMain> FFormMain;
  std::unique_ptr<TFormReport> FFormReport;
};

[[maybe_unused]] testing::Environment* const Environment = testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
