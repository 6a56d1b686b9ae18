#pragma once
// The kernel of the block scan (ScanBlock.h), written once for every
// instruction set: a function of the block's view and the candidate, which
// keeps no state between calls. The block is first classified into the bit
// masks of "$" and of bytes that are not printable, those of line ends and
// "*" only when a line needs them (BlockMasks.h); the scan then goes
// from "$" to line end through them, so that its cost follows the lines, not
// the bytes. Each instruction set's file defines VANTREL_SCAN_TARGET as its
// target attribute and includes this; everything here has internal linkage,
// so a copy built for a wider set can never be linked in place of a narrower
// one. The kernel is built twice for each set: without an account
// (TNoAccounting, whose calls are empty) and with one (TAccounting), which
// the same decisions tell how each line ended.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "BlockMasks.h"
#include "CheckSentence.h"
#include "LogAccountState.h"
#include "PrintableBytes.h"
#include "ScanBlock.h"
#include "SentenceRules.h"

namespace {

// Keeps the candidate within two sentence lengths: the tails that can still
// become a sentence begin at a "$" within the last MaxSentenceLength bytes.
// True when it cut the candidate.
inline bool BoundCandidate(std::string& candidate) {
  if (candidate.size() <= 2 * MaxSentenceLength) return false;
  const std::size_t dollar = candidate.find(SentenceStart, candidate.size() - MaxSentenceLength);
  if (dollar == std::string::npos)
    candidate.clear();
  else
    candidate.erase(0, dollar);
  return true;
}

// The block being scanned: its bytes from base, and their masks.
struct TBlock {
  TBytePtr Base;
  std::size_t Begin;  // the position of its first byte
  std::size_t End;    // the position behind its last byte
  TBlockMasks Masks;
  bool LineMasksMade = false;

  std::string_view Text(std::size_t from, std::size_t to) const {
    return {reinterpret_cast<const char*>(Base + from), to - from};
  }

  // The printable ones of the 64 bytes from position at on, as the mask has
  // them: a bit each, lowest first.
  std::uint64_t PrintableBits(std::size_t at) const {
    const std::size_t word = at / 64;
    const std::size_t shift = at % 64;
    // Two shifts, as a shift by 64 is undefined.
    return ~((Masks.NotPrintable[word] >> shift) | ((Masks.NotPrintable[word + 1] << 1) << (63 - shift)));
  }
};

// Appends the printable bytes of [from, to) to the candidate, dropping the
// others. Binary records mix both byte for byte, so this keeps branches out
// of the loop: eight bytes at a time where the instruction set packs them,
// their pattern taken from the mask for 64 bytes at once, then one by one. A
// packing writes eight bytes, never beyond the stretch's room.
template <class TBytes>
VANTREL_SCAN_TARGET inline void AppendPrintable(std::string& candidate, const TBlock& block, std::size_t from,
                                                std::size_t to) {
  const std::size_t kept = candidate.size();
  candidate.resize(kept + (to - from));
  char* out = candidate.data() + kept;
  if constexpr (TBytes::PacksPrintable) {
    while (to - from >= 8) {
      std::uint64_t printable = block.PrintableBits(from);
      const std::size_t packings = std::min<std::size_t>((to - from) / 8, 8);
      for (std::size_t i = 0; i != packings; ++i, from += 8, printable >>= 8)
        out = PackPrintable8(block.Base + from, static_cast<std::uint8_t>(printable), out);
    }
  }
  for (TBytePtr at = block.Base + from, end = block.Base + to; at != end; ++at) {
    *out = static_cast<char>(*at);
    out += IsPrintable(*at);
  }
  candidate.resize(static_cast<std::size_t>(out - candidate.data()));
}

// Adds the bytes of [from, lineEnd), which holds no line end, to the
// candidate; printableEnd is the first byte there that is not printable. The
// bound acts only above two sentence lengths, so mostly the stretch goes in
// at once; where the bound may act inside it, it goes in run by run with the
// bound applied after each run, so the cut falls where a collection byte by
// byte would make it.
template <class TBytes, class TAccount>
VANTREL_SCAN_TARGET inline void CollectStretch(std::string& candidate, const TBlock& block, std::size_t from,
                                               std::size_t printableEnd, std::size_t lineEnd, TAccount& account) {
  if (candidate.size() + (lineEnd - from) <= 2 * MaxSentenceLength) {
    candidate += block.Text(from, printableEnd);
    if (printableEnd != lineEnd) AppendPrintable<TBytes>(candidate, block, printableEnd, lineEnd);
    return;
  }
  while (from != lineEnd) {
    // Until a "$" starts the candidate, every byte is passed over.
    if (candidate.empty()) {
      from = std::min(FindNext(block.Masks.Dollars, from), lineEnd);
      if (from == lineEnd) return;
    }
    const std::size_t run = std::min(FindNext(block.Masks.NotPrintable, from), lineEnd);
    candidate += block.Text(from, run);
    if (BoundCandidate(candidate)) account.CandidateCut();
    if (run == lineEnd) return;
    from = run + 1;
  }
}

// 32 zero bytes, then 32 bytes with every bit set: a step loaded from
// 32 - Width + count on keeps the top count bytes of another step.
alignas(64) constexpr unsigned char KeepLast[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Exclusive-or of the bytes of text, Width bytes at a time. The last bytes
// are a partial load where the instruction set has one, else the step that
// ends with the text, its bytes already counted masked out.
template <class TBytes>
VANTREL_SCAN_TARGET inline unsigned XorOf(std::string_view text) {
  auto at = reinterpret_cast<TBytePtr>(text.data());
  std::size_t count = text.size();
  if constexpr (TBytes::LoadsPartly) {
    // Up to two steps, nearly every sentence, without a branch on its length.
    if (count <= 2 * TBytes::Width) {
      const std::size_t first = std::min(count, TBytes::Width);
      return TBytes::FoldXor(TBytes::Xor(TBytes::LoadFirst(at, first), TBytes::LoadFirst(at + first, count - first)));
    }
  } else {
    if (count < TBytes::Width) return XorOfBytes(text);
  }
  typename TBytes::TVector sum = TBytes::Zero();
  for (; count >= TBytes::Width; count -= TBytes::Width, at += TBytes::Width) sum = TBytes::Xor(sum, TBytes::Load(at));
  if (count != 0) {
    if constexpr (TBytes::LoadsPartly) {
      sum = TBytes::Xor(sum, TBytes::LoadFirst(at, count));
    } else {
      static_assert(TBytes::Width <= 32);
      const auto keep = TBytes::Load(KeepLast + 32 - TBytes::Width + count);
      const auto last = TBytes::And(TBytes::Load(at + count - TBytes::Width), keep);
      sum = TBytes::Xor(sum, last);
    }
  }
  return TBytes::FoldXor(sum);
}

constexpr std::size_t NoSentenceStart = std::string_view::npos;

// Where the longest tail of line that begins with "$" and passes every test
// begins, or NoSentenceStart; line begins with "$". All tails end alike, so
// they share one checksum field, looked for at the first tail of the right
// shape; from there a running exclusive-or keeps the whole examination
// linear in the length.
template <class TBytes>
VANTREL_SCAN_TARGET inline std::size_t FindSentence(std::string_view line) {
  std::optional<TChecksumField> field;
  std::size_t summed = NoSentenceStart;  // the tail that sum covers
  unsigned sum = 0;
  for (std::size_t start = 0; start != std::string_view::npos; start = line.find(SentenceStart, start + 1)) {
    if (!HasSentenceShape(line.substr(start))) continue;
    if (summed == NoSentenceStart) {
      field = FindChecksumField(line);
      if (!field) return NoSentenceStart;
      sum = XorOf<TBytes>(ChecksummedText(line.substr(start), field->StarIndex - start));
    } else {
      sum ^= XorOf<TBytes>(line.substr(summed + ChecksumFrom, start - summed));
    }
    summed = start;
    if (sum == field->Value) return start;
  }
  return NoSentenceStart;
}

// True when the whole of line is a sentence whose checksum field is the usual
// one: "*" and two digits that end it. That is the sentence of nearly every
// line of a log, decided here without looking for its field or other tails.
template <class TBytes>
VANTREL_SCAN_TARGET inline bool IsUsualSentence(std::string_view line) {
  if (!HasSentenceShape(line)) return false;
  const int value = UsualChecksumValue(line);
  return value >= 0 &&
         XorOf<TBytes>(ChecksummedText(line, line.size() - UsualChecksumFieldLength)) == static_cast<unsigned>(value);
}

// The last ChecksumFieldReach printable bytes of [from, lineEnd), found
// through the mask, into the end of last; how many there are, when fewer.
inline std::size_t LastPrintable(const TBlock& block, std::size_t from, std::size_t lineEnd, char* last) {
  constexpr std::size_t wanted = ChecksumFieldReach;
  std::size_t count = 0;
  std::size_t word = lineEnd / 64;
  std::uint64_t printable = ~block.Masks.NotPrintable[word] & ~(~std::uint64_t{0} << (lineEnd % 64));
  while (count != wanted) {
    if (printable == 0) {
      if (word == from / 64) return count;
      printable = ~block.Masks.NotPrintable[--word];
      continue;
    }
    const auto bit = static_cast<std::size_t>(63 - __builtin_clzll(printable));
    if (word * 64 + bit < from) return count;
    last[wanted - ++count] = static_cast<char>(block.Base[word * 64 + bit]);
    printable &= ~(std::uint64_t{1} << bit);
  }
  return count;
}

// False when the line [from, lineEnd), which begins with "$", can yield no
// sentence because its printable bytes do not end with a checksum field.
// The field lies within the last five of them, so a line with binary bytes
// is mostly passed over without collecting it.
inline bool MayEndWithChecksum(const TBlock& block, std::size_t from, std::size_t lineEnd) {
  char last[ChecksumFieldReach];
  return LastPrintable(block, from, lineEnd, last) == sizeof last &&
         FindChecksumField(std::string_view(last, sizeof last)).has_value();
}

// The block's masks with those of the line pass, made at the first call.
template <class TBytes>
VANTREL_SCAN_TARGET const TBlockMasks& LineMasks(TBlock& block) {
  if (!block.LineMasksMade) {
    Classify<TBytes, TMaskPass::Lines>(block.Base, block.Begin, block.End, block.Masks);
    block.LineMasksMade = true;
  }
  return block.Masks;
}

// The scan without an account.
struct TNoAccounting {
  void BeginBlock(TBlock&) {}
  void LineBegins(const TBlock&, std::size_t) {}
  void Kept(const TBlock&, std::size_t, std::string_view, std::size_t, bool) {}
  void Dropped(const TBlock&, std::size_t, std::string_view, bool) {}
  void DroppedUncollected(const TBlock&, std::size_t, std::size_t, std::size_t) {}
  void CandidateCut() {}
  void EndBlock(const TBlock&, std::size_t, bool) {}
};

// The scan that keeps an account: told where each line begins and how it
// ends, it counts the bytes that are not printable in a line that holds
// some, and the line ends through the block's masks, once a block and up to
// a line whose number is needed; the kept lines go without their numbers.
// The reason of a dropped line is FirstRuleFailed's, which finds one for
// every candidate that the scan found no sentence in.
template <class TBytes>
struct TAccounting {
  TScanAccount& Account;
  std::size_t Counted = 0;   // the line ends before this position are counted
  std::size_t LineFrom = 0;  // the open line's bytes from here on are this block's
  std::size_t Dollar = 0;    // where the open line begins, when it begins in this block

  std::uint64_t InInput(const TBlock& block, std::size_t position) const {
    return Account.Scanned + (position - block.Begin);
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
                                   (w != 0 ? returns[w - 1] >> 63 : std::uint64_t{Account.AfterCr} << block.Begin);
      count -= static_cast<std::uint64_t>(__builtin_popcountll(ends & ~returns[w] & before));
    }
    Account.LineEnds += count;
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
    Account.CloseLine(InInput(block, lineEnd), NonPrintableIn(block, LineFrom, lineEnd));
    Reject(block, TRejectReason::Cut, {});
  }

  // A "$" begins a candidate at dollar.
  VANTREL_SCAN_TARGET void LineBegins(const TBlock& block, std::size_t dollar) {
    if (Account.InLine) {
      CloseEmptiedLine(block, dollar);
      if (Account.InLine) {
        // The same line goes on: what the scan passed over is counted here.
        Account.LineNonPrintable += NonPrintableIn(block, LineFrom, dollar);
        LineFrom = dollar;
        return;
      }
    }
    Account.InLine = true;
    Account.Cut = false;
    Account.Numbered = false;
    Account.Spot.Offset = InInput(block, dollar);
    Account.LineNonPrintable = 0;
    LineFrom = Dollar = dollar;
  }

  // The open line's number, counted when first needed: the line begins in
  // this block when it is not yet known. Only a line on the list of rejects
  // and the first of each reason need it, and one still open at the end of
  // its block, which may be either.
  VANTREL_SCAN_TARGET void Number(const TBlock& block) {
    if (Account.Numbered) return;
    CountLineEnds(block, Dollar);
    Account.Spot.Line = Account.LineEnds + 1;
    Account.Numbered = true;
  }

  VANTREL_SCAN_TARGET void Reject(const TBlock& block, TRejectReason reason, std::string_view candidate) {
    if (Account.Rejects || Account.Account.Count(reason) == 0) Number(block);
    Account.Reject(reason, candidate);
  }

  // printable: the line holds printable bytes only.
  VANTREL_SCAN_TARGET void Close(const TBlock& block, std::size_t lineEnd, bool printable) {
    Account.CloseLine(InInput(block, lineEnd), printable ? 0 : NonPrintableIn(block, LineFrom, lineEnd));
  }

  // The line that ends at lineEnd gave the sentence line.substr(start).
  VANTREL_SCAN_TARGET void Kept(const TBlock& block, std::size_t lineEnd, std::string_view line, std::size_t start,
                                bool printable) {
    Close(block, lineEnd, printable);
    Account.Account.CountKept(line.substr(start), start != 0 || Account.Cut);
  }

  // The line that ends at lineEnd, whose candidate is what the scan kept of
  // it, gave no sentence.
  VANTREL_SCAN_TARGET void Dropped(const TBlock& block, std::size_t lineEnd, std::string_view candidate,
                                   bool printable) {
    Close(block, lineEnd, printable);
    const auto failed = Account.Cut ? TRejectReason::Cut : FirstRuleFailed(candidate);
    Reject(block, failed.value_or(TRejectReason::Cut), candidate);
  }

  // The line [from, lineEnd), printable up to printableEnd, that the scan
  // passed over as one that cannot end with a checksum field; from is the
  // line's first "$", or a later one where the length limit emptied its
  // candidate. The list of rejects takes its printable bytes; the account
  // alone needs but their count and the first seven and last five of them,
  // which decide every rule up to the checksum's digits.
  VANTREL_SCAN_TARGET void DroppedUncollected(const TBlock& block, std::size_t from, std::size_t printableEnd,
                                              std::size_t lineEnd) {
    constexpr std::size_t head = SentenceHeadLength;
    const std::size_t nonPrintable = NonPrintableIn(block, from, lineEnd);
    Account.CloseLine(InInput(block, lineEnd), nonPrintable);
    if (Account.Cut || Account.Rejects || lineEnd - from - nonPrintable < head + ChecksumFieldReach) {
      std::string& candidate = Account.Uncollected;
      candidate.assign(block.Text(from, printableEnd));
      AppendPrintable<TBytes>(candidate, block, printableEnd, lineEnd);
      const auto failed = Account.Cut ? TRejectReason::Cut : FirstRuleFailed(candidate);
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

  void CandidateCut() { Account.Cut = true; }

  // The scan leaves the block at end; candidateEmpty: it follows no line.
  VANTREL_SCAN_TARGET void EndBlock(const TBlock& block, std::size_t end, bool candidateEmpty) {
    if (Account.InLine && candidateEmpty) CloseEmptiedLine(block, end);
    if (Account.InLine) {
      Account.LineNonPrintable += NonPrintableIn(block, LineFrom, end);
      Number(block);
    }
    CountLineEnds(block, end);
    if (end != block.Begin) Account.AfterCr = block.Base[end - 1] == '\r';
    Account.Scanned += end - block.Begin;
  }
};

struct TLineResult {
  std::size_t Next;  // behind the line end, or the block's end
  bool Sentence;     // the candidate has become a sentence
};

// A line that is not all in the block or holds bytes that are not printable:
// collected into the candidate from next, where printableEnd is the first
// byte that is not printable, then examined when its line end is in the
// block. Kept apart from the scan's loop, which stays small for the lines
// of sentences.
template <class TBytes, class TAccount>
__attribute__((noinline)) VANTREL_SCAN_TARGET TLineResult CollectLine(std::string& candidate, TBlock& block,
                                                                      std::size_t next, std::size_t printableEnd,
                                                                      TAccount& account) {
  // Most lines end where their printable bytes do, at a line end or at the
  // block's end; only a binary byte there takes the line masks.
  std::size_t lineEnd = printableEnd;
  if (lineEnd != block.End && !IsLineEnd(block.Base[lineEnd]))
    lineEnd = FindNext(LineMasks<TBytes>(block).LineEnds, printableEnd);
  // Most lines of binary records hold no "*" at all, which the mask shows at once.
  if (candidate.empty() && lineEnd != block.End &&
      (!AnyBetween(LineMasks<TBytes>(block).Stars, next, lineEnd) || !MayEndWithChecksum(block, next, lineEnd))) {
    account.DroppedUncollected(block, next, printableEnd, lineEnd);
    return {lineEnd + 1, false};
  }
  CollectStretch<TBytes>(candidate, block, next, printableEnd, lineEnd, account);
  if (lineEnd == block.End) return {block.End, false};
  if (candidate.empty()) {
    account.Dropped(block, lineEnd, candidate, false);
    return {lineEnd + 1, false};
  }
  const std::size_t start = FindSentence<TBytes>(candidate);
  if (start == NoSentenceStart) {
    account.Dropped(block, lineEnd, candidate, false);
    candidate.clear();
    return {lineEnd + 1, false};
  }
  account.Kept(block, lineEnd, candidate, start, false);
  candidate.erase(0, start);
  return {lineEnd + 1, true};
}

template <class TBytes, class TAccount>
VANTREL_SCAN_TARGET TBlockScanEnd ScanBlockWith(TBlockView view, std::string& candidate, TSentenceSink& sink,
                                                TAccount account) {
  const TBytePtr begin = view.Bytes + view.Start;
  TBlock block;
  block.Base = begin - reinterpret_cast<std::uintptr_t>(begin) % 64;
  block.End = view.Count - view.Start + static_cast<std::size_t>(begin - block.Base);
  block.Begin = static_cast<std::size_t>(begin - block.Base);
  Classify<TBytes, TMaskPass::Starts>(block.Base, block.Begin, block.End, block.Masks);
  account.BeginBlock(block);
  std::size_t next = block.Begin;
  const auto stopBehind = [&](std::size_t position) {
    account.EndBlock(block, position, candidate.empty());
    return TBlockScanEnd{static_cast<std::size_t>(block.Base + position - view.Bytes), true};
  };
  while (next != block.End) {
    // Until a "$" starts the candidate, every byte is passed over. In a log
    // of sentences it stands where the last line ended, and the scan goes on
    // from there without a search.
    if (candidate.empty()) {
      if (!IsSentenceStart(static_cast<char>(block.Base[next]))) {
        next = FindNext(block.Masks.Dollars, next);
        if (next == block.End) break;
      }
      account.LineBegins(block, next);
    }
    const std::size_t printableEnd = FindNext(block.Masks.NotPrintable, next);
    if (candidate.empty() && printableEnd != block.End && IsLineEnd(block.Base[printableEnd])) {
      // A whole printable line in the block, as a sentence is: examined
      // where it stands, and handed on from there.
      const std::string_view line = block.Text(next, printableEnd);
      next = printableEnd + 1;
      // The LF of a CR LF is passed over with it, so the next "$" is at next.
      if (next != block.End && block.Base[printableEnd] == '\r' && block.Base[next] == '\n') ++next;
      if (IsUsualSentence<TBytes>(line)) {
        account.Kept(block, printableEnd, line, 0, true);
        if (!sink.Take(line)) return stopBehind(next);
        continue;
      }
      const std::size_t start = FindSentence<TBytes>(line);
      if (start == NoSentenceStart) {
        account.Dropped(block, printableEnd, line, true);
        continue;
      }
      account.Kept(block, printableEnd, line, start, true);
      if (!sink.Take(line.substr(start))) return stopBehind(next);
      continue;
    }
    const TLineResult line = CollectLine<TBytes>(candidate, block, next, printableEnd, account);
    next = line.Next;
    if (line.Sentence) {
      const bool goOn = sink.Take(candidate);
      candidate.clear();
      if (!goOn) return stopBehind(next);
    }
  }
  account.EndBlock(block, block.End, candidate.empty());
  return {view.Count, false};
}

}  // namespace
