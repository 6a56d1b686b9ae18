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
  // Before the scan of a block, which the form may classify further.
  void BeginBlock(TBlock& /*block*/) {}
  // A "$" at dollar begins the candidate, which was empty: a new line, or the
  // same one again when the length limit emptied its candidate.
  void LineBegins(const TBlock& /*block*/, std::size_t /*dollar*/) {}
  // The length limit cut the open line's candidate (BoundCandidate).
  void CandidateCut() {}
  // The line that ends at lineEnd gave the sentence line.substr(start); line
  // is its whole candidate. printable: the line, all in this block, holds
  // printable bytes only.
  void Kept(const TBlock& /*block*/, std::size_t /*lineEnd*/, std::string_view /*line*/, std::size_t /*start*/,
            bool /*printable*/) {}
  // The line that ends at lineEnd gave no sentence; candidate is what the
  // scan kept of it. printable as for Kept.
  void Rejected(const TBlock& /*block*/, std::size_t /*lineEnd*/, std::string_view /*candidate*/, bool /*printable*/) {}
  // The line [from, lineEnd), printable up to printableEnd, gave no
  // sentence, and the scan passed over it without collecting it, as its
  // printable bytes cannot end with a checksum field.
  void RejectedUncollected(const TBlock& /*block*/, std::size_t /*from*/, std::size_t /*printableEnd*/,
                           std::size_t /*lineEnd*/) {}
  // The scan leaves the block at end: the block's end, or behind the line
  // of the sentence at which the sink stopped it. candidateEmpty: it
  // follows no line into the next block.
  void EndBlock(const TBlock& /*block*/, std::size_t /*end*/, bool /*candidateEmpty*/) {}
  // A line gets at most one of Kept, Rejected and RejectedUncollected, in
  // the block of its line end; none when its candidate was emptied by the
  // limit and the scan passed over its end, or when the input ends first.
};

// The form that keeps the account (LogAccount.h) in the state it carries
// from block to block (LogAccountState.h): told where each line begins and
// how it ends, it counts the bytes that are not printable in a line that holds
// some, and the line ends through the block's masks, once a block and up to
// a line whose number is needed; the kept lines go without their numbers.
// The reason of a line that was not cut is FirstRuleFailed's, which finds
// one for every candidate that the scan found no sentence in.
template <class TBytes>
struct TLogAccounting {
  TLogAccountState& State;
  std::size_t Counted = 0;   // the line ends before this position are counted
  std::size_t LineFrom = 0;  // the open line's bytes from here on are this block's
  std::size_t Dollar = 0;    // where the open line begins, when it begins in this block

  std::uint64_t InInput(const TBlock& block, std::size_t position) const {
    return State.Scanned + (position - block.Begin);
  }

  VANTREL_SCAN_TARGET void BeginBlock(TBlock& block) {
    Classify<TBytes, TMaskPass::LinesAndReturns>(block.Base, block.Begin, block.End, block.Masks);
    block.LineMasksMade = true;
    Counted = LineFrom = block.Begin;
  }

  // Counts the line ends of [Counted, to); an LF right behind a CR ends no
  // further line.
  VANTREL_SCAN_TARGET void CountLineEnds(const TBlock& block, std::size_t to) {
    if (Counted >= to) return;
    std::uint64_t count = 0;
    for (std::size_t w = Counted / 64; w * 64 < to; ++w) {
      const std::uint64_t ends = block.Masks.LineEnds[w] & BitsWithin(w * 64, Counted, to);
      count += static_cast<std::uint64_t>(__builtin_popcountll(ends));
      // The CR before each byte of the word; the block begins in word 0,
      // and the CR before its first byte is the last of the block before.
      const std::uint64_t* returns = block.Masks.Returns;
      const std::uint64_t before = returns[w] << 1 |
                                   (w != 0 ? returns[w - 1] >> 63 : std::uint64_t{State.AfterCr} << block.Begin);
      count -= static_cast<std::uint64_t>(__builtin_popcountll(ends & ~returns[w] & before));
    }
    State.LineEnds += count;
    Counted = to;
  }

  std::uint64_t NonPrintableIn(const TBlock& block, std::size_t from, std::size_t to) const {
    std::uint64_t count = 0;
    for (std::size_t word = from / 64; word * 64 < to; ++word)
      count += static_cast<std::uint64_t>(
          __builtin_popcountll(block.Masks.NotPrintable[word] & BitsWithin(word * 64, from, to)));
    return count;
  }

  // A line whose candidate the length limit emptied, which the scan then
  // follows no more, ends at its first line end before to.
  VANTREL_SCAN_TARGET void CloseEmptiedLine(const TBlock& block, std::size_t to) {
    const std::size_t lineEnd = FindNext(block.Masks.LineEnds, LineFrom);
    if (lineEnd >= to) return;
    State.CloseLine(InInput(block, lineEnd), NonPrintableIn(block, LineFrom, lineEnd));
    Reject(block, TRejectReason::Cut, {});
  }

  // A "$" begins a candidate at dollar.
  VANTREL_SCAN_TARGET void LineBegins(const TBlock& block, std::size_t dollar) {
    if (State.InLine) {
      CloseEmptiedLine(block, dollar);
      if (State.InLine) {
        // The same line goes on: what the scan passed over is counted here.
        State.LineNonPrintable += NonPrintableIn(block, LineFrom, dollar);
        LineFrom = dollar;
        return;
      }
    }
    State.InLine = true;
    State.Cut = false;
    State.Numbered = false;
    State.Spot.Offset = InInput(block, dollar);
    State.LineNonPrintable = 0;
    LineFrom = Dollar = dollar;
  }

  // The open line's number, counted when first needed: the line begins in
  // this block when it is not yet known. Only a line on the list of rejects
  // and the first of each reason need it, and one still open at the end of
  // its block, which may be either.
  VANTREL_SCAN_TARGET void Number(const TBlock& block) {
    if (State.Numbered) return;
    CountLineEnds(block, Dollar);
    State.Spot.Line = State.LineEnds + 1;
    State.Numbered = true;
  }

  VANTREL_SCAN_TARGET void Reject(const TBlock& block, TRejectReason reason, std::string_view candidate) {
    if (State.Rejects || State.Account.Count(reason) == 0) Number(block);
    State.Reject(reason, candidate);
  }

  // printable: the line holds printable bytes only.
  VANTREL_SCAN_TARGET void Close(const TBlock& block, std::size_t lineEnd, bool printable) {
    State.CloseLine(InInput(block, lineEnd), printable ? 0 : NonPrintableIn(block, LineFrom, lineEnd));
  }

  // The line that ends at lineEnd gave the sentence line.substr(start).
  VANTREL_SCAN_TARGET void Kept(const TBlock& block, std::size_t lineEnd, std::string_view line, std::size_t start,
                                bool printable) {
    Close(block, lineEnd, printable);
    State.Account.CountKept(line.substr(start), start != 0 || State.Cut);
  }

  // The line that ends at lineEnd, whose candidate is what the scan kept of
  // it, gave no sentence.
  VANTREL_SCAN_TARGET void Rejected(const TBlock& block, std::size_t lineEnd, std::string_view candidate,
                                    bool printable) {
    Close(block, lineEnd, printable);
    const auto failed = State.Cut ? TRejectReason::Cut : FirstRuleFailed(candidate);
    Reject(block, failed.value_or(TRejectReason::Cut), candidate);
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
      Reject(block, failed.value_or(TRejectReason::Cut), candidate);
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
    Reject(block, FirstRuleFailed(candidate).value_or(TRejectReason::NoChecksum), candidate);
  }

  void CandidateCut() { State.Cut = true; }

  // The scan leaves the block at end; candidateEmpty: it follows no line.
  VANTREL_SCAN_TARGET void EndBlock(const TBlock& block, std::size_t end, bool candidateEmpty) {
    if (State.InLine && candidateEmpty) CloseEmptiedLine(block, end);
    if (State.InLine) {
      State.LineNonPrintable += NonPrintableIn(block, LineFrom, end);
      Number(block);
    }
    CountLineEnds(block, end);
    if (end != block.Begin) State.AfterCr = block.Base[end - 1] == '\r';
    State.Scanned += end - block.Begin;
  }
};

}  // namespace
