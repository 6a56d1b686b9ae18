#include "ConvertFiles.h"

#include "ConvertFile.h"
#include "Percentage.h"

namespace {

bool BatchRunning = false;

// Marks the batch as running and restores the cursor however it ends.
class TBatchScope {
public:
  explicit TBatchScope(TUserInterface& ui) : FUi(ui) { BatchRunning = true; }
  TBatchScope(const TBatchScope&) = delete;
  TBatchScope& operator=(const TBatchScope&) = delete;
  ~TBatchScope() {
    FUi.RestoreCursor();
    BatchRunning = false;
  }

private:
  TUserInterface& FUi;
};

bool IsTrimmed(NativeChar c) { return static_cast<unsigned>(c) <= 32; }

// Without the characters of codes 0 to 32 at both ends.
NativeStringView Trim(NativeStringView text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsBatchRunning() { return BatchRunning; }

void ClearMessages(TUserInterface& ui) {
  ui.SetStatusText(NativeString());
  ui.ClearReportLog();
}

TBatchResult ConvertFiles(TUserInterface& ui, const NativeString& fileList) {
  TBatchResult result;
  if (BatchRunning) {
    result.Refused = true;
    return result;
  }

  ClearMessages(ui);
  ui.SetBusyCursor();
  const TBatchScope scope(ui);
  AbortRequested = false;

  const auto convert = [&](NativeStringView entry) {
    ++result.Converted;
    if (ConvertFile(ui, NativeString(entry)) > 0)
      ++result.Succeeded;
    else
      ui.ShowReportWindow();
  };

  NativeStringView rest = Trim(fileList);
  std::size_t separator;
  while (!AbortRequested && (separator = rest.find(NATIVE(';'))) != NativeStringView::npos) {
    convert(Trim(rest.substr(0, separator)));
    rest = Trim(rest.substr(separator + 1));
    ui.YieldToUserInterface();
  }
  if (!AbortRequested && !rest.empty()) convert(rest);

  if (AbortRequested) {
    result.Aborted = true;
    ui.AppendReportLine(NATIVE("* Aborted by user"));
    ui.SetStatusText(NATIVE("*** Aborted by user ***"));
  }
  if (ui.StatusText().empty())
    ui.SetStatusText(NATIVE(" Made: ") + DecimalText(result.Succeeded) + NATIVE(" file") +
                     (result.Succeeded > 1 ? NATIVE("s") : NATIVE("")));
  return result;
}
