/*
 * Builds the report text of a log account, each line ended by CR LF. AccountBody writes the
 * header, then one block per reason that has rejected lines, then the kept addresses, bytes,
 * extents, encapsulated lines and times; ExtentLines, TimeLines and AddressLines build those
 * parts. A null inputs vector marks a single input, whose spots name no file. A batch passes its
 * inputs, so each spot is prefixed with the name its Input index picks.
 */
#include "AccountText.h"

#include "Percentage.h"

namespace {

// Every line, the last included, ends with this pair, as the report text is split on it.
constexpr NativeStringView LineBreak = NATIVE("\r\n");

// The unsigned counts go through DecimalText, which takes a signed value.
NativeString Number(std::uint64_t value) { return DecimalText(static_cast<std::int64_t>(value)); }

// Widens each byte into one native character, so it fits ASCII text such as addresses and times.
NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

// The text's lines stay within this many columns, but for the names of files.
constexpr std::size_t Columns = 80;

// "head GPGGA 7, GPGSV 5, ..." as lines of at most Columns characters, each
// further one indented by indent spaces; beyond the shown most frequent
// ones, "and 12 more".
NativeString AddressLines(NativeString head, const TAddressCounts& addresses, std::size_t indent,
                          std::size_t shown = TAddressCounts::MaxAddressFields + 1) {
  NativeString text;
  NativeString line = std::move(head);
  bool first = true;
  const auto sorted = addresses.Sorted();
  // The loop stops after index shown, so at most shown entries plus one summary item appear: with
  // shown 8 and 12 addresses, 8 entries are written and then "and 4 more" at index 8.
  for (std::size_t i = 0; i < sorted.size() && i <= shown; ++i) {
    const auto& [address, count] = sorted[i];
    const NativeString item = i == shown ? NATIVE("and ") + Number(sorted.size() - shown) + NATIVE(" more")
                                         : Native(address) + NATIVE(" ") + Number(count);
    if (!first) line += NATIVE(",");
    // The comma already ends line, so with the space before item the width would pass Columns:
    // line is emitted and item starts the next one after indent spaces. The first item always
    // stays on the head line, however long.
    if (!first && line.size() + 1 + item.size() > Columns) {
      text += line + NativeString(LineBreak);
      line = NativeString(indent, NATIVE(' '));
    } else {
      line += NATIVE(" ");
    }
    line += item;
    first = false;
  }
  // With no addresses the result is head alone and a line break, so a caller always gets at least
  // one line.
  return text + line + NativeString(LineBreak);
}

NativeString InInput(std::size_t input, const std::vector<NativeString>* inputs) {
  // A non-null inputs must hold index input, as it is read without a check; a null one gives
  // nothing, so a single input's text names no file.
  return inputs ? NATIVE("in ") + (*inputs)[input] + NATIVE(" ") : NativeString();
}

// The runs of rejected lines, the longest stretch and the repaired sentences.
NativeString ExtentLines(const TLogAccount& account, const std::vector<NativeString>* inputs) {
  NativeString text;
  // The runs line appears only when some run was counted, while the stretch line below is always
  // written, even when its values are zero.
  if (account.Runs.Count != 0)
    text += NATIVE("  Runs of rejected lines: ") + Number(account.Runs.Count) + NATIVE(", the longest ") +
            InInput(account.Runs.Longest.Input, inputs) + NATIVE("of ") + Number(account.Runs.LongestLines) +
            NATIVE(" lines from line ") + Number(account.Runs.Longest.Line) + NativeString(LineBreak);
  const TStretch& stretch = account.Stretch;
  text += NATIVE("  Longest stretch without a sentence: ") + Number(stretch.Bytes) + NATIVE(" bytes, ") +
          Number(stretch.Lines) + NATIVE(" lines,") + NativeString(LineBreak) + NATIVE("    ") +
          InInput(stretch.Input, inputs) + NATIVE("from offset ") + Number(stretch.Offset) + NativeString(LineBreak);
  if (account.Repaired.Count != 0)
    text += NATIVE("  Repaired: ") + Number(account.Repaired.Count) + NATIVE(", the first ") +
            InInput(account.Repaired.First.Input, inputs) + NATIVE("at line ") + Number(account.Repaired.First.Line) +
            NATIVE(", offset ") + Number(account.Repaired.First.Offset) + NativeString(LineBreak);
  return text;
}

NativeString TimeText(const std::optional<TUtcTime>& time) {
  return time ? Native(time->Text()) : NativeString(NATIVE("none"));
}

// The receiver's clock: the log's span, its longest gap, and the time before
// the first and the last line of each reason.
NativeString TimeLines(const TLogAccount& account) {
  const TLogTime& time = account.Time;
  // Without a first time, the span, gap and per-reason lines are all skipped.
  if (!time.First) return NATIVE("  Time: none, no kept sentence gives one") + NativeString(LineBreak);
  NativeString text = NATIVE("  Time: ") + TimeText(time.First) + NATIVE(" to ") + TimeText(time.Last);
  text += LineBreak;
  if (time.Gap) {
    text += NATIVE("  Longest gap: ") + Native(SecondsText(time.Gap->Milliseconds)) + NATIVE(" s after ") +
            TimeText(time.Gap->After);
    text += LineBreak;
  }
  // Only reasons with rejected lines get a line, and a missing time among them shows as "none".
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
  // Lines, Cut and Dropped come from TLogAccount's methods, the other counts straight from its
  // fields.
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
    const TLineSpot& last = account.LastOf(reason);
    text += NATIVE("    the last ") + InInput(last.Input, inputs) + NATIVE("at line ") + Number(last.Line) +
            NATIVE(", offset ") + Number(last.Offset) + NativeString(LineBreak);
    // A binary record makes a new field of every line it spoils.
    constexpr std::size_t shownDropped = 8;
    // The head of three spaces plus the space before the first item puts it in column 4, the same
    // as the indent of the wrapped lines.
    text += AddressLines(NATIVE("   "), account.AddressesOf(reason), 4, shownDropped);
  }
  // The Kept line is written only when some address was kept, and it uses AddressLines' default
  // limit.
  if (!account.Addresses.Sorted().empty()) text += AddressLines(NATIVE("  Kept:"), account.Addresses, 4);
  text += NATIVE("  Bytes: ") + Number(account.InputBytes) + NATIVE(" read, ") + Number(account.CandidateBytes) +
          NATIVE(" in candidates, ") + Number(account.NonPrintableBytes) + NATIVE(" not printable in them,") +
          NativeString(LineBreak) + NATIVE("    ") + Number(account.OutsideBytes()) + NATIVE(" outside them");
  // The bytes line has no break of its own, so the break here ends it before the extent lines.
  text += NativeString(LineBreak) + ExtentLines(account, inputs);
  if (account.Encapsulated.Lines != 0)
    text += AddressLines(NATIVE("  Encapsulated (!): ") + Number(account.Encapsulated.Lines) + NATIVE(" lines,"),
                         account.Encapsulated.Addresses, 4);
  return text + TimeLines(account);
}

}  // namespace

// A null inputs list, so the spots of a single input name no file.
NativeString InputAccountText(const TLogAccount& account, NativeStringView file) {
  return NATIVE("Account of ") + NativeString(file) + NATIVE(": ") + AccountBody(account, nullptr);
}

// inputs must cover every Input index in the account's spots, since InInput indexes it without a
// check.
NativeString BatchAccountText(const TLogAccount& account, const std::vector<NativeString>& inputs) {
  return NATIVE("Account of the batch: ") + AccountBody(account, &inputs);
}
