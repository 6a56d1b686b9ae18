#pragma once
// The kernel of the block scan (ScanBlock.h), written once for every
// instruction set: a function of the block's view and the candidate, which
// keeps no state between calls. The block is first classified into the bit
// masks of "$" and of bytes that are not printable, those of line ends and
// "*" only when a line needs them (BlockMasks.h), or all at once by an
// accounting form that needs them everywhere; the scan then goes
// from "$" to line end through them, so that its cost follows the lines, not
// the bytes. Each instruction set's file defines VANTREL_SCAN_TARGET as its
// target attribute and includes this; everything here has internal linkage,
// so a copy built for a wider set can never be linked in place of a narrower
// one. The kernel is built twice for each set, once with each of its
// accounting forms (ScanKernelAccounting.h): the plain one, TNoAccounting,
// and TLogAccounting, which keeps the account of the lines; ScanBlockOn
// chooses between them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "BlockMasks.h"
#include "CheckSentence.h"
#include "PrintableBytes.h"
#include "ScanBlock.h"
#include "ScanKernelAccounting.h"
#include "ScanKernelBlock.h"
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
    account.RejectedUncollected(block, next, printableEnd, lineEnd);
    return {lineEnd + 1, false};
  }
  CollectStretch<TBytes>(candidate, block, next, printableEnd, lineEnd, account);
  if (lineEnd == block.End) return {block.End, false};
  if (candidate.empty()) {
    account.Rejected(block, lineEnd, candidate);
    return {lineEnd + 1, false};
  }
  const std::size_t start = FindSentence<TBytes>(candidate);
  if (start == NoSentenceStart) {
    account.Rejected(block, lineEnd, candidate);
    candidate.clear();
    return {lineEnd + 1, false};
  }
  account.Kept(block, lineEnd, candidate, start);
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
  Classify<TBytes, TAccount::FirstPass>(block.Base, block.Begin, block.End, block.Masks, account.ByteBefore());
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
    if (candidate.empty() && !IsSentenceStart(static_cast<char>(block.Base[next]))) {
      next = FindNext(block.Masks.Dollars, next);
      if (next == block.End) break;
    }
    const std::size_t printableEnd = FindNext(block.Masks.NotPrintable, next);
    if (candidate.empty() && printableEnd != block.End && IsLineEnd(block.Base[printableEnd])) {
      // A whole printable line in the block, as a sentence is: examined
      // where it stands, and handed on from there.
      const std::size_t dollar = next;
      const std::string_view line = block.Text(dollar, printableEnd);
      next = printableEnd + 1;
      // The LF of a CR LF is passed over with it, so the next "$" is at next.
      if (next != block.End && block.Base[printableEnd] == '\r' && block.Base[next] == '\n') ++next;
      if (IsUsualSentence<TBytes>(line)) {
        account.KeptWhole(block, dollar, printableEnd, next, line, 0);
        if (!sink.Take(line)) return stopBehind(next);
        continue;
      }
      const std::size_t start = FindSentence<TBytes>(line);
      if (start == NoSentenceStart) {
        account.RejectedWhole(block, dollar, printableEnd, line);
        continue;
      }
      account.KeptWhole(block, dollar, printableEnd, next, line, start);
      if (!sink.Take(line.substr(start))) return stopBehind(next);
      continue;
    }
    if (candidate.empty()) account.LineBegins(block, next);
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

// The scan of the block on the instruction set of TBytes, keeping the
// account when there is one: the choice between the kernel's two forms.
template <class TBytes>
VANTREL_SCAN_TARGET TBlockScanEnd ScanBlockOn(TBlockView view, std::string& candidate, TSentenceSink& sink,
                                              TLogAccountState* account) {
  if (account) return ScanBlockWith<TBytes>(view, candidate, sink, TLogAccounting<TBytes>{*account});
  return ScanBlockWith<TBytes>(view, candidate, sink, TNoAccounting{});
}

}  // namespace
