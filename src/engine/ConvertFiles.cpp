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

namespace {

// The entries of a ";"-separated list, each trimmed. An empty rest after the
// last ";" is no entry; then a yield follows the last entry too.
std::vector<NativeString> SplitFileList(NativeStringView fileList, bool& lastEntryEndedBySemicolon) {
  std::vector<NativeString> entries;
  NativeStringView rest = Trim(fileList);
  lastEntryEndedBySemicolon = false;
  for (std::size_t separator; (separator = rest.find(NATIVE(';'))) != NativeStringView::npos;) {
    entries.emplace_back(Trim(rest.substr(0, separator)));
    rest = Trim(rest.substr(separator + 1));
    lastEntryEndedBySemicolon = true;
  }
  if (!rest.empty()) {
    entries.emplace_back(rest);
    lastEntryEndedBySemicolon = false;
  }
  return entries;
}

TBatchResult RunBatch(TUserInterface& ui, const std::vector<NativeString>& entries, bool yieldAfterLastEntry,
                      const TConvertEntry& convert) {
  TBatchResult result;
  if (BatchRunning) {
    result.Refused = true;
    return result;
  }

  ClearMessages(ui);
  ui.SetBusyCursor();
  const TBatchScope scope(ui);
  AbortRequested = false;

  for (std::size_t i = 0; i < entries.size() && !AbortRequested; ++i) {
    ++result.Converted;
    if (convert(ui, entries[i]) > 0)
      ++result.Succeeded;
    else
      ui.ShowReportWindow();
    if (i + 1 < entries.size() || yieldAfterLastEntry) ui.YieldToUserInterface();
  }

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

}  // namespace

TBatchResult ConvertFiles(TUserInterface& ui, const NativeString& fileList) {
  bool lastEntryEndedBySemicolon = false;
  const std::vector<NativeString> entries = SplitFileList(fileList, lastEntryEndedBySemicolon);
  return RunBatch(ui, entries, lastEntryEndedBySemicolon, ConvertFile);
}

TBatchResult ConvertFiles(TUserInterface& ui, const std::vector<NativeString>& paths, const TConvertEntry& convert) {
  return RunBatch(ui, paths, false, convert);
}
