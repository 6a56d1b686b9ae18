#include "AccountText.h"

#include "Percentage.h"

namespace {

constexpr NativeStringView LineBreak = NATIVE("\r\n");

NativeString Number(std::uint64_t value) { return DecimalText(static_cast<std::int64_t>(value)); }

NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

NativeString TimeText(const std::optional<TUtcTime>& time) {
  return time ? Native(time->Text()) : NativeString(NATIVE("none"));
}

// The receiver's clock: the log's span, its longest gap, and the time before
// the first and the last line of each reason.
NativeString TimeLines(const TLogAccount& account) {
  const TLogTime& time = account.Time;
  if (!time.First) return NATIVE("  Time: none, no kept sentence gives one") + NativeString(LineBreak);
  NativeString text = NATIVE("  Time: ") + TimeText(time.First) + NATIVE(" to ") + TimeText(time.Last);
  text += LineBreak;
  if (time.Gap) {
    text += NATIVE("  Longest gap: ") + Native(SecondsText(time.Gap->Milliseconds)) + NATIVE(" s after ") +
            TimeText(time.Gap->After);
    text += LineBreak;
  }
  for (const TRejectReason reason : RejectReasons) {
    if (account.Count(reason) == 0) continue;
    const auto index = static_cast<std::size_t>(reason);
    text += NATIVE("  Time before ") + Native(RejectReasonName(reason)) + NATIVE(": the first ") +
            TimeText(time.ReasonFirst[index]) + NATIVE(", the last ") + TimeText(time.ReasonLast[index]) +
            NativeString(LineBreak);
  }
  return text;
}

NativeString AccountBody(const TLogAccount& account, const std::vector<NativeString>* inputs) {
  NativeString text = Number(account.Lines()) + NATIVE(" lines examined, ") + Number(account.Kept) + NATIVE(" kept (") +
                      Number(account.Tails) + NATIVE(" as tails), ") + Number(account.Cut()) + NATIVE(" cut, ") +
                      Number(account.Dropped()) + NATIVE(" dropped");
  text += LineBreak;
  for (const TRejectReason reason : RejectReasons) {
    if (account.Count(reason) == 0) continue;
    const TLineSpot& spot = account.FirstOf(reason);
    text += NATIVE("  ") + Native(RejectReasonName(reason)) + NATIVE(": ") + Number(account.Count(reason)) +
            NATIVE(", the first ");
    if (inputs) text += NATIVE("in ") + (*inputs)[spot.Input] + NATIVE(" ");
    text += NATIVE("at line ") + Number(spot.Line) + NATIVE(", offset ") + Number(spot.Offset);
    text += LineBreak;
  }
  const auto addresses = account.Addresses.Sorted();
  if (!addresses.empty()) {
    text += NATIVE("  Kept:");
    const NativeChar* separator = NATIVE(" ");
    for (const auto& [address, count] : addresses) {
      text += separator + Native(address) + NATIVE(" ") + Number(count);
      separator = NATIVE(", ");
    }
    text += LineBreak;
  }
  text += NATIVE("  Bytes: ") + Number(account.InputBytes) + NATIVE(" read, ") + Number(account.CandidateBytes) +
          NATIVE(" in candidates, ") + Number(account.NonPrintableBytes) + NATIVE(" not printable in them, ") +
          Number(account.OutsideBytes()) + NATIVE(" outside them");
  text += LineBreak;
  return text + TimeLines(account);
}

}  // namespace

NativeString InputAccountText(const TLogAccount& account, NativeStringView file) {
  return NATIVE("Account of ") + NativeString(file) + NATIVE(": ") + AccountBody(account, nullptr);
}

NativeString BatchAccountText(const TLogAccount& account, const std::vector<NativeString>& inputs) {
  return NATIVE("Account of the batch: ") + AccountBody(account, &inputs);
}
