#pragma once
// The scan of one block, [ReadBuffer + BufferPos, ReadBuffer + BufferCount),
// written once for every instruction set. TBytes classifies Width bytes at a
// time into bit masks (bit i for the byte at i): bytes that are not
// printable, line ends, "$". Each instruction set's file defines
// VANTREL_SCAN_TARGET as its target attribute and includes this; everything
// here has internal linkage, so a copy built for a wider set can never be
// linked in place of a narrower one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CheckSentence.h"
#include "SentenceScanner.h"

#ifndef VANTREL_SCAN_TARGET
#error "define VANTREL_SCAN_TARGET before including ScanBlock.h"
#endif

namespace {

using TBytePtr = const unsigned char*;

constexpr std::size_t MinSentenceLength = 10;

bool IsPrintable(unsigned char byte) { return byte >= 32 && byte <= 126; }
bool IsLineEnd(unsigned char byte) { return byte == '\r' || byte == '\n'; }

enum class TByteClass { NotPrintable, LineEnd, Dollar };

template <TByteClass Class>
bool IsOfClass(unsigned char byte) {
  if constexpr (Class == TByteClass::NotPrintable) return !IsPrintable(byte);
  if constexpr (Class == TByteClass::LineEnd) return IsLineEnd(byte);
  return byte == '$';
}

template <class TBytes, TByteClass Class>
VANTREL_SCAN_TARGET inline std::uint64_t Matches(typename TBytes::TVector bytes) {
  if constexpr (Class == TByteClass::NotPrintable) return TBytes::NotPrintable(bytes);
  if constexpr (Class == TByteClass::LineEnd) return TBytes::LineEnds(bytes);
  return TBytes::Dollars(bytes);
}

// The first byte of the class from begin on, or end. Where the instruction
// set can load a step with some of its bytes left out, without touching
// them, every step is an aligned one and those outside [begin, end) are left
// out, so no load straddles two cache lines; otherwise the steps start at
// begin and the last bytes are looked at one by one.
template <class TBytes, TByteClass Class>
VANTREL_SCAN_TARGET inline TBytePtr FindFirst(TBytePtr begin, TBytePtr end) {
  if constexpr (TBytes::LoadsPartly) {
    static_assert(TBytes::Width == 64);
    if (begin == end) return end;
    const std::size_t skipped = reinterpret_cast<std::uintptr_t>(begin) % TBytes::Width;
    TBytePtr step = begin - skipped;
    std::uint64_t wanted = ~std::uint64_t{0} << skipped;
    for (;;) {
      const auto left = static_cast<std::size_t>(end - step);
      if (left < TBytes::Width) wanted &= ~std::uint64_t{0} >> (TBytes::Width - left);
      const auto bytes = wanted == ~std::uint64_t{0} ? TBytes::Load(step) : TBytes::LoadOnly(step, wanted);
      if (const std::uint64_t found = Matches<TBytes, Class>(bytes) & wanted) return step + __builtin_ctzll(found);
      if (left <= TBytes::Width) return end;
      step += TBytes::Width;
      wanted = ~std::uint64_t{0};
    }
  } else {
    while (static_cast<std::size_t>(end - begin) >= TBytes::Width) {
      if (const std::uint64_t found = Matches<TBytes, Class>(TBytes::Load(begin)))
        return begin + __builtin_ctzll(found);
      begin += TBytes::Width;
    }
    while (begin != end && !IsOfClass<Class>(*begin)) ++begin;
    return begin;
  }
}

// Appends the printable bytes of a stretch, dropping the others. Binary
// records mix both byte for byte, so this keeps branches out of the loop.
inline void AppendPrintable(std::string& candidate, TBytePtr begin, TBytePtr end) {
  const std::size_t kept = candidate.size();
  candidate.resize(kept + static_cast<std::size_t>(end - begin));
  char* out = candidate.data() + kept;
  for (; begin != end; ++begin) {
    *out = static_cast<char>(*begin);
    out += IsPrintable(*begin);
  }
  candidate.resize(static_cast<std::size_t>(out - candidate.data()));
}

// The address field: "G" or "B" second (GP, GN, BD, ...), "," seventh.
bool HasSentenceShape(std::string_view tail) {
  return tail.size() >= MinSentenceLength && (tail[1] == 'G' || tail[1] == 'B') && tail[6] == ',';
}

// Keeps the candidate within two sentence lengths: the tails that can still
// become a sentence begin at a "$" within the last MaxSentenceLength bytes.
inline void BoundCandidate(std::string& candidate) {
  if (candidate.size() <= 2 * MaxSentenceLength) return;
  const std::size_t dollar = candidate.find('$', candidate.size() - MaxSentenceLength);
  if (dollar == std::string::npos)
    candidate.clear();
  else
    candidate.erase(0, dollar);
}

// Adds the bytes of [begin, lineEnd), which holds no line end, to the
// candidate; printableEnd is the first byte there that is not printable. The
// bound acts only above two sentence lengths, so mostly the stretch goes in
// at once; where the bound may act inside it, it goes in run by run with the
// bound applied after each run, so the cut falls where it always fell.
template <class TBytes>
VANTREL_SCAN_TARGET void CollectStretch(std::string& candidate, TBytePtr begin, TBytePtr printableEnd,
                                        TBytePtr lineEnd) {
  if (candidate.size() + static_cast<std::size_t>(lineEnd - begin) <= 2 * MaxSentenceLength) {
    candidate.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(printableEnd - begin));
    if (printableEnd != lineEnd) AppendPrintable(candidate, printableEnd, lineEnd);
    return;
  }
  while (begin != lineEnd) {
    // Until a "$" starts the candidate, every byte is passed over.
    if (candidate.empty()) {
      begin = FindFirst<TBytes, TByteClass::Dollar>(begin, lineEnd);
      if (begin == lineEnd) return;
    }
    const TBytePtr run = FindFirst<TBytes, TByteClass::NotPrintable>(begin, lineEnd);
    candidate.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(run - begin));
    BoundCandidate(candidate);
    if (run == lineEnd) return;
    begin = run + 1;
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
  if constexpr (!TBytes::LoadsPartly) {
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

constexpr std::size_t NoSentence = std::string_view::npos;

// Where the longest tail of line that begins with "$" and passes every test
// begins, or NoSentence; line begins with "$". All tails end alike, so they
// share one checksum field; a running exclusive-or keeps the whole
// examination linear in the length.
template <class TBytes>
VANTREL_SCAN_TARGET inline std::size_t FindSentence(std::string_view line) {
  if (line.size() < MinSentenceLength) return NoSentence;
  const auto field = FindChecksumField(line);
  if (!field) return NoSentence;
  std::size_t start = 0;
  unsigned sum = XorOf<TBytes>(line.substr(1, field->StarIndex - 1));
  while (line.size() - start >= MinSentenceLength) {
    if (HasSentenceShape(line.substr(start)) && sum == field->Value) return start;
    const std::size_t next = line.find('$', start + 1);
    if (next == std::string_view::npos) break;
    sum ^= XorOf<TBytes>(line.substr(start + 1, next - start));
    start = next;
  }
  return NoSentence;
}

// False when a line of [begin, lineEnd) can yield no sentence because its
// printable bytes do not end with a checksum field. The field lies within
// the last five of them, so those decide, and a line with binary bytes is
// mostly passed over without collecting it.
inline bool MayEndWithChecksum(TBytePtr begin, TBytePtr lineEnd) {
  char last[5];
  std::size_t count = 0;
  for (TBytePtr at = lineEnd; at != begin && count != sizeof last;)
    if (IsPrintable(*--at)) last[sizeof last - ++count] = static_cast<char>(*at);
  return count == sizeof last && FindChecksumField(std::string_view(last, sizeof last));
}

struct TLineResult {
  TBytePtr Next;  // behind the line end, or the block's end
  bool Sentence;  // the candidate has become a sentence
};

// A line that is not all in the block or holds bytes that are not printable:
// collected into the candidate from next, where printableEnd is the first
// byte that is not printable, then examined when its line end is in the
// block. Kept apart from the scan's loop, which stays small for the lines
// of sentences.
template <class TBytes>
__attribute__((noinline)) VANTREL_SCAN_TARGET TLineResult CollectLine(std::string& candidate, TBytePtr next,
                                                                     TBytePtr printableEnd, TBytePtr end) {
  const TBytePtr lineEnd = printableEnd == end || IsLineEnd(*printableEnd)
                               ? printableEnd
                               : FindFirst<TBytes, TByteClass::LineEnd>(printableEnd, end);
  if (candidate.empty() && lineEnd != end && !MayEndWithChecksum(next, lineEnd)) return {lineEnd + 1, false};
  CollectStretch<TBytes>(candidate, next, printableEnd, lineEnd);
  if (lineEnd == end) return {end, false};
  if (candidate.empty()) return {lineEnd + 1, false};
  const std::size_t start = FindSentence<TBytes>(candidate);
  if (start == NoSentence) {
    candidate.clear();
    return {lineEnd + 1, false};
  }
  candidate.erase(0, start);
  return {lineEnd + 1, true};
}

template <class TBytes>
VANTREL_SCAN_TARGET bool ScanBlock(std::string& candidate) {
  TBytePtr next = ReadBuffer + BufferPos;
  const TBytePtr end = ReadBuffer + BufferCount;
  while (next != end) {
    // Until a "$" starts the candidate, every byte is passed over. In a log
    // of sentences it follows the line end at once.
    if (candidate.empty()) {
      next = FindFirst<TBytes, TByteClass::Dollar>(next, end);
      if (next == end) break;
    }
    const TBytePtr printableEnd = FindFirst<TBytes, TByteClass::NotPrintable>(next, end);
    if (candidate.empty() && printableEnd != end && IsLineEnd(*printableEnd)) {
      // A whole printable line in the block, as a sentence is: examined
      // where it stands, and copied only when it is a sentence.
      const std::string_view line(reinterpret_cast<const char*>(next), static_cast<std::size_t>(printableEnd - next));
      next = printableEnd + 1;
      const std::size_t start = FindSentence<TBytes>(line);
      if (start == NoSentence) continue;
      candidate.assign(line.substr(start));
      BufferPos = static_cast<std::size_t>(next - ReadBuffer);
      return true;
    }
    const TLineResult line = CollectLine<TBytes>(candidate, next, printableEnd, end);
    next = line.Next;
    if (line.Sentence) {
      BufferPos = static_cast<std::size_t>(next - ReadBuffer);
      return true;
    }
  }
  BufferPos = BufferCount;
  return false;
}

}  // namespace
