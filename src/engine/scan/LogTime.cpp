#include "LogTime.h"

#include <cstdint>
#include <cstring>

#include "SentenceRules.h"
#include "SentenceTime.h"

namespace {

// Compared here, eight characters at a time: a time is a few of them,
// fewer than a call of the runtime's comparison costs.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether field 1 of a kept sentence is text, a time taken before, told
// without looking for the field's end: the field is text when the
// sentence holds text there and a "," behind it. A time holds no "*", so
// that "," lies before the checksum field. A field that ends at the "*"
// instead is left to the search.
bool FirstFieldIs(std::string_view sentence, std::string_view text) {
  constexpr std::size_t at = CommaIndex + 1;
  return sentence.size() > at + text.size() && sentence[at + text.size()] == FieldSeparator &&
         SameText(sentence.substr(at, text.size()), text);
}

}  // namespace

// The sentences of one fix each carry its time. Taking the time that was
// taken last again changes nothing, and taking the one the clock reached
// changes only the last: either is known without reading it again.
void TLogTime::TakeTimeField(std::string_view sentence, std::size_t field) {
  if (field == 1 && Last) {
    if (FirstFieldIs(sentence, Last->Text())) return;
    if (FirstFieldIs(sentence, Reached->Text())) {
      Last = Reached;
      return;
    }
  }
  const std::string_view text = TimeTextOf(sentence, field);
  if (text.empty() || (Last && SameText(text, Last->Text()))) return;
  if (Reached && SameText(text, Reached->Text())) {
    Last = Reached;
    return;
  }
  if (const auto time = ReadUtcTime(text)) TakeTime(*time);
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
