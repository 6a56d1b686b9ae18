// The window tests share one main form, so every form they create is a
// secondary one, and error boxes are recorded. The main form sees the
// application's shortcuts (SharedMainForm).
#include <gtest/gtest.h>

#include <memory>

#include "Form.h"
#include "TestForms.h"

namespace {

class TFormsEnvironment : public testing::Environment {
public:
  void SetUp() override {
    RecordErrorBoxes();
    FMainForm = std::make_unique<TEventForm>(TFormArgs{.Caption = L"Main", .ClientWidth = 300, .ClientHeight = 100});
  }
  void TearDown() override { FMainForm.reset(); }

private:
  std::unique_ptr<TEventForm> FMainForm;
};

[[maybe_unused]] testing::Environment* const Environment = testing::AddGlobalTestEnvironment(new TFormsEnvironment);

}  // namespace
