/*
 * Turns a TLogAccount into report lines: the totals, then one line for each reject reason that
 * occurred, with its count and first line, then the repaired lines, then the receiver's time
 * before the earliest damage. ConvertFileWithAccount runs ConvertFile under a TLogAccountScope so
 * the account fills while the file converts.
 */
#include "ReportAccount.h"

#include <optional>

#include "ConvertFile.h"
#include "Percentage.h"
#include "scan/SentenceScanner.h"

namespace {

constexpr std::wstring_view LineBreak = L"\r\n";

std::wstring Number(std::uint64_t value) { return DecimalText(static_cast<std::int64_t>(value)); }

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The reason whose first line comes first in the file, if a line was rejected.
std::optional<TRejectReason> FirstDamage(const TLogAccount& account) {
  std::optional<TRejectReason> first;
  // The strict less-than keeps the earlier reason in RejectReasons order when two first lines
  // share an offset.
  for (const TRejectReason reason : RejectReasons)
    if (account.Count(reason) != 0 && (!first || account.FirstOf(reason).Offset < account.FirstOf(*first).Offset))
      first = reason;
  return first;
}

// The receiver's time before the first line of reason.
std::wstring TimeBefore(const TLogAccount& account, TRejectReason reason) {
  // The reason's own first time comes first. Otherwise, if the log has any time, the damage came
  // before it. Otherwise no time is known.
  if (const auto& time = account.Time.ReasonFirst[static_cast<std::size_t>(reason)])
    return Wide(time->Text()) + L" UTC";
  if (account.Time.First) return L"before the first time of the log";
  return L"none, no kept sentence gives one";
}

}  // namespace

std::int64_t ConvertFileWithAccount(TUserInterface& ui, const NativeString& path) {
  TLogAccount account;
  std::int64_t result;
  bool covered;
  {
    const TLogAccountScope accounting(account, nullptr);
    result = ConvertFile(ui, path);
    covered = accounting.InputCovered();
  }
  // A file not read to its end gets no account, but its result is returned either way.
  if (covered) ui.AppendReportLine(ReportAccountText(account));
  return result;
}

std::wstring ReportAccountText(const TLogAccount& account) {
  std::wstring text = L"  " + Number(account.Lines()) + L" lines examined, " + Number(account.Kept) + L" kept";
  for (const TRejectReason reason : RejectReasons) {
    if (account.Count(reason) == 0) continue;
    // Each further line opens with CR LF, so the text has no trailing break until the final one is
    // added.
    text += LineBreak;
    text += L"  " + Wide(RejectReasonName(reason)) + L": " + Number(account.Count(reason)) + L", the first at line " +
            Number(account.FirstOf(reason).Line);
  }
  if (account.Repaired.Count != 0) {
    text += LineBreak;
    text += L"  Repaired: " + Number(account.Repaired.Count) + L", the first at line " +
            Number(account.Repaired.First.Line);
  }
  if (const auto reason = FirstDamage(account)) {
    text += LineBreak;
    text += L"  Time of the first damage: " + TimeBefore(account, *reason);
  }
  return text + std::wstring(LineBreak);
}
