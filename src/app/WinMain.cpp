// Vantrel.exe: the window program. The main window is created first and owns
// the task-bar button; the report window follows, hidden.

#include <windows.h>

#include <memory>

#include "Application.h"
#include "Percentage.h"
#include "Report.h"
#include "RunningMark.h"
#include "main.h"
#include "system/UserLocale.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  MarkRunning();
  Application.SetTitle(L"Vantrel");
  DecimalSeparator = UserDecimalSeparator();
  try {
    const auto formMain = std::make_unique<TFormMain>();
    FormMain = formMain.get();
    const auto formReport = std::make_unique<TFormReport>();
    FormReport = formReport.get();
    FormMain->CentreInWorkArea();
    Application.Run();
    FormReport = nullptr;
    FormMain = nullptr;
  } catch (...) {
    Application.HandleException();
    return 1;
  }
  return 0;
}
