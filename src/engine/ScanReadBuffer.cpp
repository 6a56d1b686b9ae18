// The scan of one block: the line rules over the bytes of ReadBuffer.
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "CheckSentence.h"
#include "SentenceScanner.h"

namespace {

constexpr std::size_t MinSentenceLength = 10;

bool IsPrintable(unsigned char byte) { return byte >= 32 && byte <= 126; }
bool IsLineEnd(unsigned char byte) { return byte == '\r' || byte == '\n'; }

// The first byte from begin on that is not printable, or end. Sentences are
// long runs of printable bytes, so this is where the scanner spends its time.
const unsigned char* SkipPrintable(const unsigned char* begin, const unsigned char* end) {
#ifdef __SSE2__
  // Shifted by 96, the printable bytes 32..126 become the signed bytes
  // -128..-34, so one signed comparison tests sixteen of them.
  const __m128i shift = _mm_set1_epi8(96);
  const __m128i limit = _mm_set1_epi8(-33);
  while (end - begin >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const __m128i printable = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), limit);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(printable)) ^ 0xFFFFu;
    if (mask != 0) return begin + __builtin_ctz(mask);
    begin += 16;
  }
#endif
  while (begin != end && IsPrintable(*begin)) ++begin;
  return begin;
}

// The first CR or LF from begin on, or end.
const unsigned char* FindLineEnd(const unsigned char* begin, const unsigned char* end) {
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - begin >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    const __m128i lineEnds = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(lineEnds));
    if (mask != 0) return begin + __builtin_ctz(mask);
    begin += 16;
  }
#endif
  while (begin != end && !IsLineEnd(*begin)) ++begin;
  return begin;
}

// Appends the printable bytes of a stretch, dropping the others. Binary
// records mix both byte for byte, so this keeps branches out of the loop.
void AppendPrintable(std::string& candidate, const unsigned char* begin, const unsigned char* end) {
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
void BoundCandidate(std::string& candidate) {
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
void CollectStretch(std::string& candidate, const unsigned char* begin, const unsigned char* printableEnd,
                    const unsigned char* lineEnd) {
  if (candidate.size() + static_cast<std::size_t>(lineEnd - begin) <= 2 * MaxSentenceLength) {
    candidate.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(printableEnd - begin));
    if (printableEnd != lineEnd) AppendPrintable(candidate, printableEnd, lineEnd);
    return;
  }
  while (begin != lineEnd) {
    // Until a "$" starts the candidate, every byte is passed over.
    if (candidate.empty()) {
      begin = static_cast<const unsigned char*>(
          std::memchr(begin, '$', static_cast<std::size_t>(lineEnd - begin)));
      if (begin == nullptr) return;
    }
    const unsigned char* const run = SkipPrintable(begin, lineEnd);
    candidate.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(run - begin));
    BoundCandidate(candidate);
    if (run == lineEnd) return;
    begin = run + 1;
  }
}

// Leaves in candidate the longest tail that begins with "$" and passes every
// test, or empties it. All tails end alike, so they share one checksum field;
// a running exclusive-or keeps the whole examination linear in the length.
bool ExamineCandidate(std::string& candidate) {
  const auto field = FindChecksumField(candidate);
  if (!field) {
    candidate.clear();
    return false;
  }
  const std::string_view line = candidate;
  std::size_t start = 0;
  unsigned sum = XorOfBytes(line.substr(1, field->StarIndex - 1));
  while (line.size() - start >= MinSentenceLength) {
    if (HasSentenceShape(line.substr(start)) && sum == field->Value) {
      candidate.erase(0, start);
      return true;
    }
    const std::size_t next = line.find('$', start + 1);
    if (next == std::string_view::npos) break;
    sum ^= XorOfBytes(line.substr(start + 1, next - start));
    start = next;
  }
  candidate.clear();
  return false;
}

}  // namespace

bool ScanReadBuffer(std::string& candidate) {
  const unsigned char* next = ReadBuffer + BufferPos;
  const unsigned char* const end = ReadBuffer + BufferCount;
  while (next != end) {
    // Until a "$" starts the candidate, every byte is passed over. In a log
    // of sentences it follows the line end at once.
    if (candidate.empty()) {
      while (next != end && IsLineEnd(*next)) ++next;
      if (next != end && *next != '$')
        next = static_cast<const unsigned char*>(std::memchr(next, '$', static_cast<std::size_t>(end - next)));
      if (next == nullptr || next == end) break;
    }
    // A sentence is printable up to its line end; any other byte inside a
    // line means binary bytes, which are dropped up to the line end.
    const unsigned char* const printableEnd = SkipPrintable(next, end);
    const unsigned char* const lineEnd =
        printableEnd == end || IsLineEnd(*printableEnd) ? printableEnd : FindLineEnd(printableEnd, end);
    CollectStretch(candidate, next, printableEnd, lineEnd);
    if (lineEnd == end) break;

    next = lineEnd + 1;
    if (!candidate.empty() && ExamineCandidate(candidate)) {
      BufferPos = static_cast<std::size_t>(next - ReadBuffer);
      return true;
    }
  }
  BufferPos = BufferCount;
  return false;
}
