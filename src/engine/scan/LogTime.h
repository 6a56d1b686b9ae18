#pragma once
// When in the receiver's clock a log was damaged: the UTC times that its
// kept sentences carry (SentenceTime.h), the log's first and last, the
// longest gap between two consecutive ones, and for each reason a line was
// rejected for the time of the nearest kept sentence with one before its
// first and its last such line. Part of the account (LogAccount.h), kept by
// the scan's accounting form only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "LineReasons.h"
#include "SentenceTime.h"

// The longest stretch of the receiver's clock that no time of a log falls
// in, a dropout: its length, and the time it follows. Most sentences carry
// no date, so the clock goes round: a time less than half a day ahead of the
// latest one reached is ahead of it, across midnight too, and one less than
// half a day behind it is a sentence of an earlier moment (a receiver may
// write its clock a second ahead of its fixes), which closes no gap.
struct TTimeGap {
  std::uint32_t Milliseconds = 0;
  TUtcTime After;
  bool operator==(const TTimeGap&) const = default;
};

inline constexpr std::uint32_t MillisecondsPerDay = 86400000;
inline constexpr std::uint32_t MillisecondsPerHalfDay = MillisecondsPerDay / 2;

// The forward distance from one time of day to the next, across midnight.
constexpr std::uint32_t MillisecondsBetween(const TUtcTime& from, const TUtcTime& to) {
  return (to.Milliseconds + MillisecondsPerDay - from.Milliseconds) % MillisecondsPerDay;
}

// Milliseconds as seconds with the decimals they need: "65", "0.25".
std::string SecondsText(std::uint32_t milliseconds);

struct TLogTime {
  std::optional<TUtcTime> First;    // of the first kept sentence with a time
  std::optional<TUtcTime> Last;     // of the last one so far
  std::optional<TUtcTime> Reached;  // the furthest the clock got so far
  std::optional<TTimeGap> Gap;      // once the clock went ahead
  // The time before the first and the last rejected line of each reason;
  // none where no kept sentence with a time came before the line.
  std::array<std::optional<TUtcTime>, RejectReasonCount> ReasonFirst{};
  std::array<std::optional<TUtcTime>, RejectReasonCount> ReasonLast{};

  // A kept sentence: its time, when it gives one, is the last. Inline as
  // far as the kind of sentence, as every kept sentence is taken and most
  // kinds carry no time.
  void TakeKept(std::string_view sentence) {
    if (const std::size_t field = TimeFieldOf(AddressFieldOf(sentence)); field != 0) TakeTimeField(sentence, field);
  }
  // A kept sentence whose kind carries its time in field number field.
  void TakeTimeField(std::string_view sentence, std::size_t field);
  void TakeTime(const TUtcTime& time);
  // A rejected line; first: the first of its reason.
  void TakeRejected(TRejectReason reason, bool first) {
    const auto index = static_cast<std::size_t>(reason);
    if (first) ReasonFirst[index] = Last;
    ReasonLast[index] = Last;
  }
  // Adds the times of another input of a batch, whose rejected lines are
  // otherRejected, to those of the inputs before, whose are rejected. The
  // inputs are separate logs: no gap spans two of them.
  void AddUp(const TLogTime& other, const std::array<std::uint64_t, RejectReasonCount>& rejected,
             const std::array<std::uint64_t, RejectReasonCount>& otherRejected);

  bool operator==(const TLogTime&) const = default;
};
