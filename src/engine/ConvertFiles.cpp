#include "ConvertFiles.h"

#include "BatchSettings.h"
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

// One entry as typed or pasted; a name copied with its quotes loses them.
NativeStringView EntryOf(NativeStringView typed) {
  NativeStringView entry = Trim(typed);
  if (entry.size() >= 2 && entry.front() == NATIVE('"') && entry.back() == NATIVE('"'))
    entry = Trim(entry.substr(1, entry.size() - 2));
  return entry;
}

}  // namespace

bool IsBatchRunning() { return BatchRunning; }

void ClearMessages(TUserInterface& ui) {
  ui.SetStatusText(NativeString());
  ui.ClearReportLog();
}

TFileList SplitFileList(NativeStringView fileList) {
  TFileList list;
  for (std::size_t separator; (separator = fileList.find(NATIVE(';'))) != NativeStringView::npos;) {
    list.Entries.emplace_back(EntryOf(fileList.substr(0, separator)));
    fileList.remove_prefix(separator + 1);
    list.EndsWithSemicolon = true;
  }
  if (const NativeStringView last = EntryOf(fileList); !last.empty()) {
    list.Entries.emplace_back(last);
    list.EndsWithSemicolon = false;
  }
  return list;
}

namespace {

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

TBatchResult ConvertFiles(TUserInterface& ui, const NativeString& fileList, const TConvertEntry& convert) {
  const TFileList list = SplitFileList(fileList);
  return RunBatch(ui, list.Entries, list.EndsWithSemicolon, convert);
}

TBatchResult ConvertFiles(TUserInterface& ui, const std::vector<NativeString>& paths, const TConvertEntry& convert) {
  return RunBatch(ui, paths, false, convert);
}
