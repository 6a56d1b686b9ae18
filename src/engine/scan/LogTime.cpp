#include "LogTime.h"

#include "SentenceTime.h"

void TLogTime::TakeKept(std::string_view sentence) {
  if (const auto time = ReadSentenceTime(sentence)) TakeTime(*time);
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
