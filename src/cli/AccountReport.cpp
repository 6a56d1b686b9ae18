/*
 * Runs each input's conversion inside a TLogAccountScope that fills a fresh TLogAccount. A
 * TFailureKeeper sits between the converter and the user interface and holds the last failure
 * line. When the scope covered the input, the account joins the batch total and is shown as text
 * or JSON; otherwise a failed file gets only a JSON error line. ShowBatch writes the total at the
 * end, once more than one input was added.
 */
#include "AccountReport.h"

#include <new>

#include "AccountJson.h"
#include "AccountText.h"
#include "ConvertFile.h"
#include "SystemErrorText.h"
#include "scan/SentenceScanner.h"

namespace {

constexpr NativeStringView LineBreak = NATIVE("\r\n");

NativeString Native(const std::string& ascii) { return NativeString(ascii.begin(), ascii.end()); }

// Passes every call on, and keeps the last failure line as the console shows
// it, reason included, for the JSON line of a file that failed.
class TFailureKeeper final : public TUserInterface {
public:
  explicit TFailureKeeper(TUserInterface& ui) : FUi(ui) {}

  void SetStatusText(const NativeString& text) override { FUi.SetStatusText(text); }
  NativeString StatusText() const override { return FUi.StatusText(); }
  // Ordinary report lines also pass through Keep, with reason 0; Keep ignores any line that does
  // not begin with "* ".
  void AppendReportLine(const NativeString& text) override {
    Keep(text, 0);
    FUi.AppendReportLine(text);
  }
  void AppendFailureLine(const NativeString& text, TSystemError reason) override {
    Keep(text, reason);
    FUi.AppendFailureLine(text, reason);
  }
  void ClearReportLog() override { FUi.ClearReportLog(); }
  void ShowReportWindow() override { FUi.ShowReportWindow(); }
  void YieldToUserInterface() override { FUi.YieldToUserInterface(); }
  void SetBusyCursor() override { FUi.SetBusyCursor(); }
  void RestoreCursor() override { FUi.RestoreCursor(); }

  // The last "* " line without its mark and line break.
  const NativeString& Failure() const { return FFailure; }

private:
  // For example, "* Can not open: a.nmea\r\n" becomes "Can not open: a.nmea" with the reason added
  // by WithReason. Each later failure line replaces the one before it.
  void Keep(NativeStringView text, TSystemError reason) {
    constexpr NativeStringView Mark = NATIVE("* ");
    if (text.substr(0, Mark.size()) != Mark) return;
    text.remove_prefix(Mark.size());
    if (text.size() >= LineBreak.size() && text.substr(text.size() - LineBreak.size()) == LineBreak)
      text.remove_suffix(LineBreak.size());
    FFailure = WithReason(text, reason);
  }

  TUserInterface& FUi;
  NativeString FFailure;
};

}  // namespace

std::int64_t TLogAccountReport::Convert(TUserInterface& ui, const NativeString& path, const TConvertEntry& convert) {
  // Rejects learn the input's name before the conversion, so its rejects are filed under it.
  if (FRejects) FRejects->BeginInput(path);
  TLogAccount account;
  TFailureKeeper keeper(ui);
  std::int64_t result;
  bool covered;
  {
    // The scope lives in its own block, so accounting ends before the flush and the display;
    // InputCovered is read while the scope is still alive.
    const TLogAccountScope accounting(account, FRejects);
    result = convert(keeper, path);
    covered = accounting.InputCovered();
  }
  // A failed flush marks the run but leaves the file's result as it is.
  if (FRejects && !FRejects->Flush()) FRejectsFailed = true;
  try {
    // Only a FileFailed result carries the kept failure; any other result gets an empty one, even
    // if "* " lines were seen. A file that was neither covered nor failed shows nothing.
    const NativeString failure = result == FileFailed ? keeper.Failure() : NativeString();
    if (covered)
      ShowInput(ui, path, account, failure);
    else if (result == FileFailed && FForm == TStatsForm::Json)
      WriteData(FailedInputJson(path, failure));
  } catch (const std::bad_alloc&) {
    // A bad_alloc while building the text or JSON marks the run and adds a report line; the file's
    // result is still returned.
    FMemoryFailed = true;
    ui.AppendReportLine(NATIVE("* Not enough memory: ") + path + NativeString(LineBreak));
  }
  return result;
}

void TLogAccountReport::ShowInput(TUserInterface& ui, const NativeString& path, const TLogAccount& account,
                                  const NativeString& failure) {
  // AddUp gets FNames.size() before the push, which is the index this input will have in FNames,
  // the list BatchAccountJson later names inputs from.
  FBatch.AddUp(account, FNames.size());
  FNames.push_back(path);
  if (FForm == TStatsForm::Text) ui.AppendReportLine(InputAccountText(account, path));
  if (FForm == TStatsForm::Json) WriteData(InputAccountJson(account, path, failure));
}

void TLogAccountReport::ShowBatch(TUserInterface& ui, std::size_t inputs) {
  // With fewer than two inputs there is no batch total to show.
  if (inputs < 2) return;
  if (FForm == TStatsForm::Text) ui.AppendReportLine(BatchAccountText(FBatch, FNames));
  if (FForm == TStatsForm::Json) WriteData(BatchAccountJson(FBatch, FNames));
}

void TLogAccountReport::WriteData(const std::string& line) {
  // Flushes after every line, so each JSON line reaches standard output as soon as it is written.
  FData.Write(Native(line + "\n"));
  FData.Flush();
}
