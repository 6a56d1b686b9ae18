#pragma once
// The bit masks of one block, with a 64-bit word per 64 bytes (bit i for the
// byte at 64w + i): "$", bytes that are not printable (line ends among
// them), line ends, "*", made in two passes (TMaskPass), or in one for an
// account. They are built Width
// bytes at a time by the instruction set's TBytes, and searched a word at a
// time, so that the scan never visits the bytes between the ones it looks
// for. Included by ScanKernel.h, under its VANTREL_SCAN_TARGET.

#include <cstddef>
#include <cstdint>

#include "PrintableBytes.h"
#include "ScanBlock.h"
#include "SentenceRules.h"

#ifndef VANTREL_SCAN_TARGET
#error "define VANTREL_SCAN_TARGET before including BlockMasks.h"
#endif

namespace {

using TBytePtr = const unsigned char*;

bool IsLineEnd(unsigned char byte) { return byte == '\r' || byte == '\n'; }

// Positions count from the block's base, its first byte rounded down to a
// multiple of 64, so that word w of a mask holds the bytes 64w to 64w + 63
// and the loads are aligned. The byte behind the block is marked in every
// mask, so that every search ends there at the latest; one word more is
// left zero behind it, so that a search may always look at two words.
constexpr std::size_t MaskWords = BlockSize / 64 + 2;

struct TBlockMasks {
  std::uint64_t Dollars[MaskWords];
  std::uint64_t NotPrintable[MaskWords];  // line ends included
  std::uint64_t LineEnds[MaskWords];
  std::uint64_t Stars[MaskWords];
  // For an account only: the line ends that end a line, all but the LF of a
  // CR LF, and how many of them the words before each word hold, so that a
  // line's number is a look-up; and the "!" that begin a line.
  std::uint64_t LineBreaks[MaskWords];
  std::uint16_t LineBreaksBefore[MaskWords];
  std::uint64_t EncapsulationStarts[MaskWords];
  bool AnyEncapsulationStart;
};

// The bits of [from, to) in the word that holds the bytes first to first + 63.
inline std::uint64_t BitsWithin(std::size_t first, std::size_t from, std::size_t to) {
  std::uint64_t bits = ~std::uint64_t{0};
  if (from > first) bits <<= from - first;
  if (to < first + 64) bits &= ~(~std::uint64_t{0} << (to - first));
  return bits;
}

// The masks of the 64 bytes of one word.
struct TWordMasks {
  std::uint64_t Dollars = 0;
  std::uint64_t NotPrintable = 0;
  std::uint64_t LineEnds = 0;
  std::uint64_t Stars = 0;
  std::uint64_t Returns = 0;
  std::uint64_t Encapsulations = 0;
};

// The masks are made in two passes over the block. Every block needs the
// starts, "$" and the bytes that are not printable, to go from "$" to the
// end of a printable run. The lines, line ends and "*", serve only lines that
// hold bytes that are neither printable nor a line end, so they are made when
// the scan first meets such a line, and a block of sentences goes without
// them. A scan that keeps an account needs them for every block, so it makes
// all masks in one pass, with the CR among the line ends, which its line
// numbers need to take CR LF as one, and the "!" that begin its encapsulated
// sentences.
enum class TMaskPass { Starts, Lines, Account };

template <class TBytes, TMaskPass Pass>
VANTREL_SCAN_TARGET inline void ClassifyStep(typename TBytes::TVector bytes, std::size_t shift, TWordMasks& masks) {
  if constexpr (Pass != TMaskPass::Lines) {
    masks.Dollars |= TBytes::Equal(bytes, SentenceStart) << shift;
    masks.NotPrintable |= TBytes::NotPrintable(bytes) << shift;
  }
  if constexpr (Pass != TMaskPass::Starts) {
    const std::uint64_t returns = TBytes::Equal(bytes, '\r');
    masks.LineEnds |= (returns | TBytes::Equal(bytes, '\n')) << shift;
    masks.Stars |= TBytes::Equal(bytes, ChecksumStar) << shift;
    if constexpr (Pass == TMaskPass::Account) {
      masks.Returns |= returns << shift;
      masks.Encapsulations |= TBytes::Equal(bytes, EncapsulationStart) << shift;
    }
  }
}

// One byte, where a word lies partly outside the block.
template <TMaskPass Pass>
void ClassifyByte(unsigned char byte, std::uint64_t bit, TWordMasks& masks) {
  if constexpr (Pass != TMaskPass::Lines) {
    if (byte == SentenceStart) masks.Dollars |= bit;
    if (!IsPrintable(byte)) masks.NotPrintable |= bit;
  }
  if constexpr (Pass != TMaskPass::Starts) {
    if (IsLineEnd(byte)) masks.LineEnds |= bit;
    if (byte == ChecksumStar) masks.Stars |= bit;
    if (Pass == TMaskPass::Account && byte == '\r') masks.Returns |= bit;
    if (Pass == TMaskPass::Account && byte == EncapsulationStart) masks.Encapsulations |= bit;
  }
}

// A word whose 64 bytes all lie in the block.
template <class TBytes, TMaskPass Pass>
VANTREL_SCAN_TARGET inline TWordMasks ClassifyWord(TBytePtr at) {
  TWordMasks masks;
  for (std::size_t step = 0; step < 64; step += TBytes::Width)
    ClassifyStep<TBytes, Pass>(TBytes::Load(at + step), step, masks);
  return masks;
}

// The bytes of a word that lie in the block, whose bits are set in within,
// reading none of the others: a masked load where the instruction set has
// one, else the steps that lie in the block whole and the other bytes one by
// one.
template <class TBytes, TMaskPass Pass>
VANTREL_SCAN_TARGET TWordMasks ClassifyPartOfWord(TBytePtr at, std::uint64_t within) {
  TWordMasks masks;
  if (within == 0) return masks;
  if constexpr (TBytes::LoadsPartly) {
    static_assert(TBytes::Width == 64);
    ClassifyStep<TBytes, Pass>(TBytes::LoadOnly(at, within), 0, masks);
  } else {
    constexpr std::uint64_t StepBits = ~std::uint64_t{0} >> (64 - TBytes::Width);
    for (std::size_t step = 0; step < 64; step += TBytes::Width) {
      if ((within >> step & StepBits) == StepBits) {
        ClassifyStep<TBytes, Pass>(TBytes::Load(at + step), step, masks);
        continue;
      }
      for (std::size_t i = step; i < step + TBytes::Width; ++i)
        if ((within >> i & 1) != 0) ClassifyByte<Pass>(at[i], std::uint64_t{1} << i, masks);
    }
  }
  masks.Dollars &= within;
  masks.NotPrintable &= within;
  masks.LineEnds &= within;
  masks.Stars &= within;
  if constexpr (Pass == TMaskPass::Account) {
    masks.Returns &= within;
    masks.Encapsulations &= within;
  }
  return masks;
}

// What an account's pass needs to know of the byte before the bytes it
// classifies.
struct TByteBefore {
  bool Return = false;   // a CR
  bool LineEnd = false;  // a CR or LF, or none at all: the input's start
};

// The masks of an account's pass that depend on the byte before each byte,
// made word by word as Classify stores the words in order: the line breaks,
// a CR LF one also where a word or the block comes between its two bytes,
// with their count before each word, and the "!" that begin a line.
class TAccountWords {
public:
  // before: the byte before from, the first byte classified.
  TAccountWords(TByteBefore before, std::size_t from)
      : FReturnBefore(std::uint64_t{before.Return} << (from % 64)),
        FLineEndBefore(std::uint64_t{before.LineEnd} << (from % 64)) {}

  // Stores them for the word of the block that found holds.
  VANTREL_SCAN_TARGET void Store(const TWordMasks& found, std::size_t word, std::uint64_t mark, TBlockMasks& masks) {
    const std::uint64_t feeds = found.LineEnds & ~found.Returns;
    const std::uint64_t breaks = found.LineEnds & ~(feeds & (found.Returns << 1 | FReturnBefore));
    const std::uint64_t starts = found.Encapsulations & (found.LineEnds << 1 | FLineEndBefore);
    FReturnBefore = found.Returns >> 63;
    FLineEndBefore = found.LineEnds >> 63;
    masks.LineBreaks[word] = breaks;
    masks.LineBreaksBefore[word] = static_cast<std::uint16_t>(FCount);
    FCount += static_cast<std::uint32_t>(__builtin_popcountll(breaks));
    masks.EncapsulationStarts[word] = starts | mark;
    masks.AnyEncapsulationStart |= starts != 0;
  }

private:
  // The bits of the word's bytes that follow a CR, or a line end, of the word before.
  std::uint64_t FReturnBefore;
  std::uint64_t FLineEndBefore;
  std::uint32_t FCount = 0;
};

// Puts a word's masks of the pass into the block's masks, with the bits of
// mark set in each but the account's line breaks.
template <TMaskPass Pass>
VANTREL_SCAN_TARGET inline void StoreWord(TBlockMasks& masks, std::size_t word, const TWordMasks& found,
                                          TAccountWords& account, std::uint64_t mark = 0) {
  if constexpr (Pass != TMaskPass::Lines) {
    masks.Dollars[word] = found.Dollars | mark;
    masks.NotPrintable[word] = found.NotPrintable | mark;
  }
  if constexpr (Pass != TMaskPass::Starts) {
    masks.LineEnds[word] = found.LineEnds | mark;
    masks.Stars[word] = found.Stars | mark;
    if constexpr (Pass == TMaskPass::Account) account.Store(found, word, mark, masks);
  }
}

// Fills the pass's masks for the bytes [from, to) of base, reading none
// outside them. A whole block of a read begins and ends on a word; only a
// scan that resumes in mid-block, or the last block of a read, has a word
// that lies partly outside. The loop over the whole words calls nothing, so
// that its compared vectors stay in registers. before: the byte before from,
// which the account's pass needs.
template <class TBytes, TMaskPass Pass>
VANTREL_SCAN_TARGET void Classify(TBytePtr base, std::size_t from, std::size_t to, TBlockMasks& masks,
                                  TByteBefore before = {}) {
  const std::size_t last = to / 64;  // the word of the mark behind the block
  std::size_t word = 0;
  TAccountWords account(before, from);
  if constexpr (Pass == TMaskPass::Account) masks.AnyEncapsulationStart = false;
  if (from != 0 && last != 0)
    StoreWord<Pass>(masks, word++, ClassifyPartOfWord<TBytes, Pass>(base, BitsWithin(0, from, to)), account);
  for (; word < last; ++word) {
    // The first pass also asks for the next block's bytes, so that they come
    // from memory while this block is scanned: the processor's own prefetch
    // stops at a page's end. A prefetch never faults, also behind the last
    // block of a read, so its address is only computed, not a pointer.
    if constexpr (Pass != TMaskPass::Lines)
      __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(base) + word * 64 + BlockSize));
    StoreWord<Pass>(masks, word, ClassifyWord<TBytes, Pass>(base + word * 64), account);
  }
  StoreWord<Pass>(masks, last, ClassifyPartOfWord<TBytes, Pass>(base + last * 64, BitsWithin(last * 64, from, to)),
                  account, std::uint64_t{1} << (to % 64));
  StoreWord<Pass>(masks, last + 1, TWordMasks{}, account);
}

// The first position from on whose bit is set; the mark behind the block
// ends the search there at the latest. The 64 bits from "from" on are taken
// from two words at once, so that a line, which mostly spans two words, is
// looked at without a branch that depends on where it lies.
inline std::size_t FindNext(const std::uint64_t* mask, std::size_t from) {
  std::size_t word = from / 64;
  const std::size_t shift = from % 64;
  // Two shifts, as a shift by 64 is undefined: the next word is zero when
  // from starts a word.
  const std::uint64_t ahead = (mask[word] >> shift) | ((mask[word + 1] << 1) << (63 - shift));
  if (ahead != 0) return from + static_cast<std::size_t>(__builtin_ctzll(ahead));
  std::uint64_t bits;
  do bits = mask[++word];
  while (bits == 0);
  return word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

// Whether a bit is set in [from, to).
inline bool AnyBetween(const std::uint64_t* mask, std::size_t from, std::size_t to) {
  std::size_t word = from / 64;
  std::uint64_t bits = mask[word] & (~std::uint64_t{0} << (from % 64));
  for (; word != to / 64; bits = mask[++word])
    if (bits != 0) return true;
  return (bits & ~(~std::uint64_t{0} << (to % 64))) != 0;
}

}  // namespace
