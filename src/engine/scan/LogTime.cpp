#include "LogTime.h"

#include <cstdint>
#include <cstring>

#include "SentenceRules.h"
#include "SentenceTime.h"

namespace {

template <class TWord>
TWord WordAt(const char* at) {
  TWord word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Whether a and b, of one length from 4 to 16 as a time's text is, hold the
// same characters: compared in two words that cover them, overlapping where
// the length is not twice a word's.
template <class TWord>
bool SameInTwoWords(const char* a, const char* b, std::size_t length) {
  const std::size_t last = length - sizeof(TWord);
  return WordAt<TWord>(a) == WordAt<TWord>(b) && WordAt<TWord>(a + last) == WordAt<TWord>(b + last);
}

// Whether the field of a kept sentence that begins at at writes time, one
// taken before, told without looking for the field's end: it does when the
// sentence holds the time's text there and a "," behind it. A time holds no "*",
// so that "," lies before the checksum field. A field that ends at the "*"
// instead is left to the reading.
__attribute__((always_inline)) inline bool FieldIs(std::string_view sentence, std::size_t at, const TUtcTime& time) {
  const std::size_t length = time.Length;
  if (sentence.size() <= at + length || sentence[at + length] != FieldSeparator) return false;
  const char* const field = sentence.data() + at;
  const char* const text = time.Characters.data();
  return length >= 8 ? SameInTwoWords<std::uint64_t>(field, text, length)
                     : SameInTwoWords<std::uint32_t>(field, text, length);
}

}  // namespace

// The sentences of one fix each carry its time. Taking the time that was
// taken last again changes nothing, and taking the one the clock reached
// changes only the last: either is known without reading the time again.
void TLogTime::TakeTimeField(std::string_view sentence, std::size_t field) {
  static_assert(TUtcTime::MaxLength <= 16);
  const std::size_t at = field == 1 ? CommaIndex + 1 : FieldStart(sentence, field);
  if (at == std::string_view::npos) return;
  if (Last) {
    if (FieldIs(sentence, at, *Last)) return;
    if (FieldIs(sentence, at, *Reached)) {
      Last = Reached;
      return;
    }
  }
  if (const auto time = ReadUtcTime(TimeTextAt(sentence, at))) TakeTime(*time);
}

void TLogTime::TakeTime(const TUtcTime& time) {
  if (!First) First = time;
  Last = time;
  if (!Reached) {
    Reached = time;
    return;
  }
  const std::uint32_t ahead = MillisecondsBetween(*Reached, time);
  if (ahead == 0 || ahead >= MillisecondsPerHalfDay) return;
  if (!Gap || ahead > Gap->Milliseconds) Gap = TTimeGap{ahead, *Reached};
  Reached = time;
}

void TLogTime::AddUp(const TLogTime& other, const std::array<std::uint64_t, RejectReasonCount>& rejected,
                     const std::array<std::uint64_t, RejectReasonCount>& otherRejected) {
  if (!First) First = other.First;
  if (other.Last) Last = other.Last;
  if (other.Reached) Reached = other.Reached;
  if (other.Gap && (!Gap || other.Gap->Milliseconds > Gap->Milliseconds)) Gap = other.Gap;
  for (std::size_t i = 0; i < RejectReasonCount; ++i) {
    if (otherRejected[i] == 0) continue;
    if (rejected[i] == 0) ReasonFirst[i] = other.ReasonFirst[i];
    ReasonLast[i] = other.ReasonLast[i];
  }
}

std::string SecondsText(std::uint32_t milliseconds) {
  std::string text = std::to_string(milliseconds / 1000);
  if (const std::uint32_t rest = milliseconds % 1000; rest != 0) {
    std::string decimals = std::to_string(1000 + rest).substr(1);
    while (decimals.back() == '0') decimals.pop_back();
    text += '.' + decimals;
  }
  return text;
}
