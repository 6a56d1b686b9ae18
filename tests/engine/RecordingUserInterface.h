#pragma once
// A user interface that records every call in order, for the engine tests.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UserInterface.h"

class TRecordingUserInterface : public TUserInterface {
public:
  void SetStatusText(const NativeString& text) override {
    FStatus = text;
    Events.push_back(NATIVE("status:") + text);
  }
  NativeString StatusText() const override { return FStatus; }
  void AppendReportLine(const NativeString& text) override {
    ReportLines.push_back(text);
    Events.push_back(NATIVE("report:") + text);
  }
  void ClearReportLog() override {
    ReportLines.clear();
    Events.push_back(NATIVE("clear"));
  }
  void ShowReportWindow() override { Events.push_back(NATIVE("show")); }
  void YieldToUserInterface() override {
    Events.push_back(NATIVE("yield"));
    ++Yields;
    if (OnYield) OnYield(Yields);
  }
  void SetBusyCursor() override { Events.push_back(NATIVE("busy")); }
  void RestoreCursor() override { Events.push_back(NATIVE("restore")); }

  // Only the events of one kind, such as every status text, without the kind.
  std::vector<NativeString> EventsOf(const NativeString& kind) const {
    std::vector<NativeString> found;
    for (const NativeString& event : Events)
      if (event.starts_with(kind + NATIVE(":"))) found.push_back(event.substr(kind.size() + 1));
    return found;
  }

  int Count(const NativeString& event) const {
    return static_cast<int>(std::count(Events.begin(), Events.end(), event));
  }

  std::vector<NativeString> Events;
  std::vector<NativeString> ReportLines;
  int Yields = 0;
  std::function<void(int yieldNumber)> OnYield;  // runs at each yield, as a window's handler would

private:
  NativeString FStatus;
};
