#pragma once
// The accounting forms of the scan kernel (ScanKernel.h): the kernel is built
// twice for each instruction set, once with each, and the same decisions
// tell the account how each line ended. Built for each instruction set, as
// the kernel is: the includer defines VANTREL_SCAN_TARGET, and everything
// here has internal linkage.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BlockMasks.h"
#include "LineReasons.h"
#include "LogAccountState.h"
#include "ScanKernelBlock.h"
#include "SentenceRules.h"

namespace {

// The hooks through which the kernel tells its accounting form how each
// line ended, with their contract; this form's hooks do nothing, and the
// kernel built with it is the plain scan. Positions are the block's
// (TBlock), lines are counted from their first "$", and a line is rejected
// when it gives no sentence: dropped, for the first rule it fails
// (SentenceRules.h), or cut, when the length limit cut its candidate.
struct TNoAccounting {
  // The masks made for every block before its scan (BlockMasks.h).
  static constexpr TMaskPass FirstPass = TMaskPass::Starts;
  // The byte before the block, as FirstPass may need to know it.
  TByteBefore ByteBefore() const { return {}; }
  // Before the scan of a block, classified by FirstPass.
  void BeginBlock(TBlock& /*block*/) {}
  // A "$" at dollar begins the candidate, which was empty: a new line, or the
  // same one again when the length limit emptied its candidate.
  void LineBegins(const TBlock& /*block*/, std::size_t /*dollar*/) {}
  // The length limit cut the open line's candidate (BoundCandidate).
  void CandidateCut() {}
  // The line that ends at lineEnd gave the sentence line.substr(start); line
  // is its whole candidate.
  void Kept(const TBlock& /*block*/, std::size_t /*lineEnd*/, std::string_view /*line*/, std::size_t /*start*/) {}
  // In place of LineBegins and Kept, as for nearly every line of a log: the
  // candidate was empty, and the line [dollar, lineEnd), all of it in this
  // block and printable, gave the sentence line.substr(start). The scan
  // goes on at next, behind its line end, the LF of a CR LF included.
  void KeptWhole(const TBlock& /*block*/, std::size_t /*dollar*/, std::size_t /*lineEnd*/, std::size_t /*next*/,
                 std::string_view /*line*/, std::size_t /*start*/) {}
  // The line that ends at lineEnd gave no sentence; candidate is what the
  // scan kept of it.
  void Rejected(const TBlock& /*block*/, std::size_t /*lineEnd*/, std::string_view /*candidate*/) {}
  // In place of LineBegins and Rejected, as KeptWhole is for Kept: the line
  // [dollar, lineEnd), all of it in this block and printable, gave no
  // sentence.
  void RejectedWhole(const TBlock& /*block*/, std::size_t /*dollar*/, std::size_t /*lineEnd*/,
                     std::string_view /*line*/) {}
  // The line [from, lineEnd), printable up to printableEnd, gave no
  // sentence, and the scan passed over it without collecting it, as its
  // printable bytes cannot end with a checksum field.
  void RejectedUncollected(const TBlock& /*block*/, std::size_t /*from*/, std::size_t /*printableEnd*/,
                           std::size_t /*lineEnd*/) {}
  // The scan leaves the block at end: the block's end, or behind the line
  // of the sentence at which the sink stopped it. candidateEmpty: it
  // follows no line into the next block.
  void EndBlock(const TBlock& /*block*/, std::size_t /*end*/, bool /*candidateEmpty*/) {}
  // A line gets at most one of Kept, KeptWhole, Rejected, RejectedWhole and
  // RejectedUncollected, in the block of its line end; none when its
  // candidate was emptied by the limit and the scan passed over its end, or
  // when the input ends first.
};

// The form that keeps the account (LogAccount.h) in the state it carries
// from block to block (LogAccountState.h): told where each line begins and
// how it ends, it counts the bytes that are not printable in a line that holds
// some, and numbers a line where its number is needed, from the line breaks
// that the block's masks count word by word: every rejected line, and of the
// kept ones only a repaired one or one that ends the longest stretch so far.
// The raw bytes of a line are gathered only for the list of rejects.
// The reason of a line that was not cut is FirstRuleFailed's, which finds
// one for every candidate that the scan found no sentence in.
template <class TBytes>
struct TLogAccounting {
  static constexpr TMaskPass FirstPass = TMaskPass::Account;
  TLogAccountState& State;
  std::size_t LineFrom = 0;  // the open line's bytes from here on are this block's
  std::size_t Dollar = 0;    // where the open line begins, when it begins in this block
  std::size_t RawFrom = 0;   // the open line's raw bytes from here on are this block's
  bool BeganHere = false;    // the open line begins in this block

  std::uint64_t InInput(const TBlock& block, std::size_t position) const {
    return State.Scanned + (position - block.Begin);
  }

  TByteBefore ByteBefore() const { return {State.AfterCr, State.AfterLineEnd || State.Scanned == 0}; }

  VANTREL_SCAN_TARGET void BeginBlock(TBlock& block) {
    block.LineMasksMade = true;
    LineFrom = RawFrom = block.Begin;
    if (State.StretchAfterCr && block.Begin != block.End) {
      State.StretchFrom += block.Base[block.Begin] == '\n';
      State.StretchAfterCr = false;
    }
  }

  // The line ends of the input before position, a CR LF one.
  std::uint64_t LineEndsBefore(const TBlock& block, std::size_t position) const {
    const std::size_t word = position / 64;
    const std::uint64_t before = block.Masks.LineBreaks[word] & ~(~std::uint64_t{0} << (position % 64));
    return State.LineEnds + block.Masks.LineBreaksBefore[word] +
           static_cast<std::uint64_t>(__builtin_popcountll(before));
  }

  // The line ends before the stretch since the last kept line, which begins
  // in this block.
  void CountStretchStart(const TBlock& block) {
    State.StretchLineEnds =
        LineEndsBefore(block, static_cast<std::size_t>(State.StretchFrom - State.Scanned) + block.Begin);
    State.StretchCounted = true;
  }

  std::uint64_t NonPrintableIn(const TBlock& block, std::size_t from, std::size_t to) const {
    std::uint64_t count = 0;
    for (std::size_t word = from / 64; word * 64 < to; ++word)
      count += static_cast<std::uint64_t>(
          __builtin_popcountll(block.Masks.NotPrintable[word] & BitsWithin(word * 64, from, to)));
    return count;
  }

  // The last byte of [from, to) that is not printable; there is one.
  std::size_t LastNotPrintable(const TBlock& block, std::size_t from, std::size_t to) const {
    for (std::size_t word = (to - 1) / 64;; --word) {
      const std::uint64_t bits = block.Masks.NotPrintable[word] & BitsWithin(word * 64, from, to);
      if (bits != 0) return word * 64 + 63 - static_cast<std::size_t>(__builtin_clzll(bits));
    }
  }

  // The open line's bytes [from, to), nonPrintable of them not printable,
  // follow its bytes before.
  void NoteRemovals(const TBlock& block, std::size_t from, std::size_t to, std::uint64_t nonPrintable) {
    if (nonPrintable != 0)
      State.PrintableBehind = to - LastNotPrintable(block, from, to) - 1;
    else if (State.PrintableBehind != TLogAccountState::NoRemoval)
      State.PrintableBehind += to - from;
  }

  // The scan passed over the open line's bytes up to to.
  void Pass(const TBlock& block, std::size_t to) {
    const std::uint64_t nonPrintable = NonPrintableIn(block, LineFrom, to);
    State.LineNonPrintable += nonPrintable;
    NoteRemovals(block, LineFrom, to, nonPrintable);
    LineFrom = to;
  }

  // The open line's raw bytes up to its line end at lineEnd.
  TRawBytes RawLine(const TBlock& block, std::size_t lineEnd) {
    if (BeganHere) return {block.Text(RawFrom, lineEnd), true};
    State.AppendRaw(block.Text(RawFrom, lineEnd));
    return State.RawOfBlocksBefore();
  }

  // A line whose candidate the length limit emptied, which the scan then
  // follows no more, ends at its first line end before to.
  VANTREL_SCAN_TARGET void CloseEmptiedLine(const TBlock& block, std::size_t to) {
    const std::size_t lineEnd = FindNext(block.Masks.LineEnds, LineFrom);
    if (lineEnd >= to) return;
    State.CloseLine(InInput(block, lineEnd), NonPrintableIn(block, LineFrom, lineEnd));
    Reject(block, lineEnd, TRejectReason::Cut, {});
  }

  // A "$" begins a candidate at dollar.
  VANTREL_SCAN_TARGET void LineBegins(const TBlock& block, std::size_t dollar) {
    if (State.InLine) {
      CloseEmptiedLine(block, dollar);
      if (State.InLine) {
        // The same line goes on: what the scan passed over is counted here.
        Pass(block, dollar);
        return;
      }
    }
    State.InLine = true;
    State.Cut = false;
    State.Spot = {Unnumbered, InInput(block, dollar), 0};
    State.LineNonPrintable = 0;
    State.PrintableBehind = TLogAccountState::NoRemoval;
    State.Raw.clear();
    State.RawLong = false;
    LineFrom = Dollar = RawFrom = dollar;
    BeganHere = true;
  }

  // The open line's number, counted when first needed: the line begins in
  // this block when it is not yet known. A line still open at the end of
  // its block is numbered there, as it may need it.
  VANTREL_SCAN_TARGET void Number(const TBlock& block) {
    if (State.Spot.Line == Unnumbered) State.Spot.Line = LineEndsBefore(block, Dollar) + 1;
  }

  // The open line, which ends at lineEnd, gave no sentence.
  VANTREL_SCAN_TARGET void Reject(const TBlock& block, std::size_t lineEnd, TRejectReason reason,
                                  std::string_view candidate) {
    Number(block);
    State.Reject(reason, candidate, State.Rejects ? RawLine(block, lineEnd) : TRawBytes{});
  }

  // The kept sentence of the open line, which ends at lineEnd, lost bytes.
  __attribute__((noinline)) VANTREL_SCAN_TARGET void Repaired(const TBlock& block, std::size_t lineEnd,
                                                              std::string_view sentence) {
    TRepaired& repaired = State.Account.Repaired;
    if (repaired.Count++ == 0 || State.Rejects) Number(block);
    if (repaired.Count == 1) repaired.First = State.Spot;
    if (State.Rejects) State.Rejects->TakeRepaired({State.Spot, sentence, RawLine(block, lineEnd)});
  }

  // The stretch before the open line, bytes long, is the longest so far.
  __attribute__((noinline)) VANTREL_SCAN_TARGET void RecordStretch(const TBlock& block, std::uint64_t bytes) {
    Number(block);
    if (!State.StretchCounted) CountStretchStart(block);
    State.Account.Stretch = {bytes, State.Spot.Line - 1 - State.StretchLineEnds, State.StretchFrom, 0};
  }

  // The kept line that holds bytes that are not printable.
  __attribute__((noinline)) VANTREL_SCAN_TARGET void KeptWithRemovals(const TBlock& block, std::size_t lineEnd,
                                                                      std::string_view sentence) {
    const std::uint64_t nonPrintable = NonPrintableIn(block, LineFrom, lineEnd);
    NoteRemovals(block, LineFrom, lineEnd, nonPrintable);
    State.CloseLine(InInput(block, lineEnd), nonPrintable);
    if (sentence.size() > State.PrintableBehind) Repaired(block, lineEnd, sentence);
  }

  // The open line, which ends at lineEnd, gave a sentence: the stretch
  // before it ends at its first "$", and the next one begins behind its
  // line end.
  VANTREL_SCAN_TARGET void EndStretch(const TBlock& block, std::size_t lineEnd) {
    const std::uint64_t bytes = State.Spot.Offset - State.StretchFrom;
    if (bytes > State.Account.Stretch.Bytes) [[unlikely]]
      RecordStretch(block, bytes);
    BeginStretchBehind(block, lineEnd);
  }

  // The next stretch begins behind the line end at lineEnd, CR LF included.
  VANTREL_SCAN_TARGET void BeginStretchBehind(const TBlock& block, std::size_t lineEnd) {
    const bool crLf = block.Base[lineEnd] == '\r' && lineEnd + 1 != block.End && block.Base[lineEnd + 1] == '\n';
    BeginStretchAt(block, lineEnd, lineEnd + 1 + crLf);
  }

  // The next stretch begins at next, behind the line end at lineEnd and
  // the LF of its CR LF; a CR that ends the block may have its LF in the
  // next one.
  VANTREL_SCAN_TARGET void BeginStretchAt(const TBlock& block, std::size_t lineEnd, std::size_t next) {
    State.StretchFrom = InInput(block, next);
    State.StretchCounted = false;
    if (lineEnd + 1 == block.End && block.Base[lineEnd] == '\r') State.StretchAfterCr = true;
  }

  // The line that ends at lineEnd gave the sentence line.substr(start).
  VANTREL_SCAN_TARGET void Kept(const TBlock& block, std::size_t lineEnd, std::string_view line, std::size_t start) {
    const std::string_view sentence = line.substr(start);
    KeptWithRemovals(block, lineEnd, sentence);
    State.Account.CountKept(sentence, start != 0 || State.Cut);
    State.RunLines = 0;
    EndStretch(block, lineEnd);
  }

  // A whole printable line of this block: most lines, which go without the
  // open line's state when no line is open. Its spot is taken only where
  // its stretch is the longest so far.
  __attribute__((always_inline)) VANTREL_SCAN_TARGET void KeptWhole(const TBlock& block, std::size_t dollar,
                                                                    std::size_t lineEnd, std::size_t next,
                                                                    std::string_view line, std::size_t start) {
    if (State.InLine) [[unlikely]] {
      LineBegins(block, dollar);
      Kept(block, lineEnd, line, start);
      return;
    }
    State.Account.CandidateBytes += lineEnd - dollar;
    State.Account.CountKept(line.substr(start), start != 0);
    State.RunLines = 0;
    const std::uint64_t offset = InInput(block, dollar);
    if (offset - State.StretchFrom > State.Account.Stretch.Bytes) [[unlikely]] {
      State.Spot = {Unnumbered, offset, 0};
      Dollar = dollar;
      RecordStretch(block, offset - State.StretchFrom);
    }
    BeginStretchAt(block, lineEnd, next);
  }

  // The line that ends at lineEnd, whose candidate is what the scan kept of
  // it, gave no sentence.
  VANTREL_SCAN_TARGET void Rejected(const TBlock& block, std::size_t lineEnd, std::string_view candidate) {
    State.CloseLine(InInput(block, lineEnd), NonPrintableIn(block, LineFrom, lineEnd));
    RejectForFirstRule(block, lineEnd, candidate);
  }

  // The open line, which ends at lineEnd, was rejected for the first rule
  // its candidate fails, or cut.
  VANTREL_SCAN_TARGET void RejectForFirstRule(const TBlock& block, std::size_t lineEnd, std::string_view candidate) {
    const auto failed = State.Cut ? TRejectReason::Cut : FirstRuleFailed(candidate);
    Reject(block, lineEnd, failed.value_or(TRejectReason::Cut), candidate);
  }

  // A whole printable line of this block that gave no sentence: the open
  // line's state is only what the account of a rejected line needs.
  VANTREL_SCAN_TARGET void RejectedWhole(const TBlock& block, std::size_t dollar, std::size_t lineEnd,
                                         std::string_view line) {
    if (State.InLine) [[unlikely]] {
      LineBegins(block, dollar);
      Rejected(block, lineEnd, line);
      return;
    }
    State.Account.CandidateBytes += lineEnd - dollar;
    State.Cut = false;
    State.Spot = {LineEndsBefore(block, dollar) + 1, InInput(block, dollar), 0};
    Dollar = RawFrom = dollar;
    BeganHere = true;
    RejectForFirstRule(block, lineEnd, line);
  }

  // The line [from, lineEnd), printable up to printableEnd, that the scan
  // passed over as one that cannot end with a checksum field; from is the
  // line's first "$", or a later one where the length limit emptied its
  // candidate. The list of rejects takes its printable bytes; the account
  // alone needs but their count and the first seven and last five of them,
  // which decide every rule up to the checksum's digits.
  VANTREL_SCAN_TARGET void RejectedUncollected(const TBlock& block, std::size_t from, std::size_t printableEnd,
                                               std::size_t lineEnd) {
    constexpr std::size_t head = SentenceHeadLength;
    const std::size_t nonPrintable = NonPrintableIn(block, from, lineEnd);
    State.CloseLine(InInput(block, lineEnd), nonPrintable);
    if (State.Cut || State.Rejects || lineEnd - from - nonPrintable < head + ChecksumFieldReach) {
      std::string& candidate = State.Uncollected;
      candidate.assign(block.Text(from, printableEnd));
      AppendPrintable<TBytes>(candidate, block, printableEnd, lineEnd);
      const auto failed = State.Cut ? TRejectReason::Cut : FirstRuleFailed(candidate);
      Reject(block, lineEnd, failed.value_or(TRejectReason::Cut), candidate);
      return;
    }
    char ends[head + ChecksumFieldReach];
    std::size_t count = 0;
    std::size_t word = from / 64;
    for (std::uint64_t printable = ~block.Masks.NotPrintable[word] & ~((std::uint64_t{1} << from % 64) - 1);
         count != head; printable = ~block.Masks.NotPrintable[++word]) {
      for (; printable != 0 && count != head; printable &= printable - 1)
        ends[count++] = static_cast<char>(block.Base[word * 64 + static_cast<std::size_t>(__builtin_ctzll(printable))]);
    }
    LastPrintable(block, from, lineEnd, ends + head);
    const std::string_view candidate(ends, sizeof ends);
    Reject(block, lineEnd, FirstRuleFailed(candidate).value_or(TRejectReason::NoChecksum), candidate);
  }

  void CandidateCut() { State.Cut = true; }

  // The bytes [from, to) of a line that begins with "!" and goes on
  // beyond the block: what decides its shape.
  void FollowEncapsulated(const TBlock& block, std::size_t from, std::size_t to) {
    State.EncapsulatedClean = State.EncapsulatedClean && !AnyBetween(block.Masks.Dollars, from, to) &&
                              !AnyBetween(block.Masks.NotPrintable, from, to);
    // The bytes between the first and the last ones matter to no rule.
    std::string& ends = State.EncapsulatedEnds;
    ends.append(block.Text(from, to));
    if (ends.size() > SentenceHeadLength + ChecksumFieldReach)
      ends.erase(SentenceHeadLength, ends.size() - SentenceHeadLength - ChecksumFieldReach);
  }

  // The line that begins with "!" ended; its shape is judged on its first
  // and last bytes, which is all that rules 2, 4 and 5 read.
  void EndEncapsulated() {
    State.InEncapsulated = false;
    if (State.EncapsulatedClean) State.Account.CountIfEncapsulated(State.EncapsulatedEnds);
  }

  // The lines that begin in [block.Begin, end) with "!": those within it
  // are counted at once, one that goes on beyond it is followed. Such a
  // line is rare in a log, so the search goes from one to the next through
  // their mask, not from line to line.
  void CountEncapsulated(const TBlock& block, std::size_t end) {
    if (!State.InEncapsulated && !block.Masks.AnyEncapsulationStart) return;
    std::size_t from = block.Begin;
    if (State.InEncapsulated) {
      const std::size_t lineEnd = std::min(FindNext(block.Masks.LineEnds, from), end);
      FollowEncapsulated(block, from, lineEnd);
      if (lineEnd == end) return;
      EndEncapsulated();
      from = lineEnd + 1;
    }
    for (from = FindNext(block.Masks.EncapsulationStarts, from); from < end;
         from = FindNext(block.Masks.EncapsulationStarts, from + 1)) {
      const std::size_t lineEnd = FindNext(block.Masks.LineEnds, from);
      if (lineEnd < end) {
        if (!AnyBetween(block.Masks.Dollars, from, lineEnd) && !AnyBetween(block.Masks.NotPrintable, from, lineEnd))
          State.Account.CountIfEncapsulated(block.Text(from, lineEnd));
        from = lineEnd;
        continue;
      }
      State.InEncapsulated = true;
      State.EncapsulatedClean = true;
      State.EncapsulatedEnds.clear();
      FollowEncapsulated(block, from, end);
      return;
    }
  }

  // The scan leaves the block at end; candidateEmpty: it follows no line.
  VANTREL_SCAN_TARGET void EndBlock(const TBlock& block, std::size_t end, bool candidateEmpty) {
    if (State.InLine && candidateEmpty) CloseEmptiedLine(block, end);
    if (State.InLine) {
      Pass(block, end);
      Number(block);
      if (State.Rejects) State.AppendRaw(block.Text(RawFrom, end));
    }
    if (!State.StretchCounted && State.StretchFrom <= InInput(block, end)) CountStretchStart(block);
    CountEncapsulated(block, end);
    State.LineEnds = LineEndsBefore(block, end);
    if (end != block.Begin) {
      State.AfterCr = block.Base[end - 1] == '\r';
      State.AfterLineEnd = IsLineEnd(block.Base[end - 1]);
    }
    State.Scanned += end - block.Begin;
  }
};

}  // namespace
