#pragma once
// The account of one input, or of a batch: how every examined line (one
// that holds a "$") ended, where the first and the last line of each reason
// stand, the kept sentences per address field and the rejected ones per
// reason and address field, how the rejected lines run together, the longest
// stretch without a sentence, the repaired sentences and what became of
// every byte. Filled by the scan while it decides, for people who must find
// out why a log is damaged.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LineReasons.h"
#include "LogTime.h"
#include "SentenceRules.h"

// Where a line stands: its line number (from 1, CR LF one line end, a lone CR
// or LF one), the offset of its first "$" (bytes from 0), and in a batch the
// index of its input.
struct TLineSpot {
  std::uint64_t Line = 0;
  std::uint64_t Offset = 0;
  std::size_t Input = 0;
  bool operator==(const TLineSpot&) const = default;
};

// The kept sentences counted per address field ("GPGGA"): a small table
// that a sentence finds its count in with one multiplication. A log made to
// hold ever new fields would make it grow without end, so beyond
// MaxAddressFields fields the sentences of new ones count under "other"
// (never a field of a kept sentence, whose second character is "G" or "B").
class TAddressCounts {
public:
  static constexpr std::size_t MaxAddressFields = 16384;
  static constexpr std::string_view Other = "other";

  // The address field of a sentence (AddressFieldOf). Inline as far as a
  // field that is in the table: the scan adds every line.
  void Add(std::string_view address, std::uint64_t count = 1) {
    const std::uint64_t key = KeyOf(address);
    if (!FSlots.empty()) {
      TSlot& at = SlotFor(key);
      if (at.Key == key) {
        at.Count += count;
        return;
      }
    }
    Insert(key, count);
  }
  void AddUp(const TAddressCounts& other);
  // Most frequent first, equal counts by name.
  std::vector<std::pair<std::string, std::uint64_t>> Sorted() const;
  bool operator==(const TAddressCounts& other) const { return Sorted() == other.Sorted(); }

private:
  struct TSlot {
    std::uint64_t Key = 0;  // KeyOf the field; 0 when free
    std::uint64_t Count = 0;
  };
  // The field's characters as a number, with a bit above them so that no
  // key is 0; a shorter field is padded with zeros. Read in two loads.
  static std::uint64_t KeyOf(std::string_view address) {
    if (address.size() >= AddressFieldLength) return KeyOfField(address.data());
    char field[AddressFieldLength] = {};
    address.copy(field, address.size());
    return KeyOfField(field);
  }
  static std::uint64_t KeyOfField(const char* field) {
    static_assert(AddressFieldLength == sizeof(std::uint32_t) + 1);
    std::uint32_t head;
    std::memcpy(&head, field, sizeof head);
    return std::uint64_t{1} << 40 | std::uint64_t{static_cast<unsigned char>(field[4])} << 32 | head;
  }
  // Fibonacci hashing: the top bits of the product spread the keys.
  std::size_t SlotOf(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> FShift);
  }
  // The slot that holds key, or the free one where it would go; the table
  // is never full.
  TSlot& SlotFor(std::uint64_t key) {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t slot = SlotOf(key);
    while (FSlots[slot].Key != key && FSlots[slot].Key != 0) slot = (slot + 1) & mask;
    return FSlots[slot];
  }
  void Insert(std::uint64_t key, std::uint64_t count);
  void Grow();

  std::vector<TSlot> FSlots;
  std::size_t FUsed = 0;
  unsigned FShift = 64;  // 64 less the bits of a slot's index
};

// Consecutive rejected lines: examined lines that no kept line separates
// (lines without a "$" do not), and the longest such run.
struct TRejectRuns {
  std::uint64_t Count = 0;
  TLineSpot Longest;  // its first line, where Count is above 0
  std::uint64_t LongestLines = 0;
  bool operator==(const TRejectRuns&) const = default;
};

// The longest stretch of the input without a sentence: from behind the line
// end of a kept line (or the input's start) to the first "$" of the next
// kept line (or the input's end). Lines: the whole lines between the two
// kept ones, as an editor counts them. The first of equally long ones.
struct TStretch {
  std::uint64_t Bytes = 0;
  std::uint64_t Lines = 0;
  std::uint64_t Offset = 0;
  std::size_t Input = 0;
  bool operator==(const TStretch&) const = default;
};

// Kept sentences from which bytes that are not printable were removed.
struct TRepaired {
  std::uint64_t Count = 0;
  TLineSpot First;  // where Count is above 0
  bool operator==(const TRepaired&) const = default;
};

// The encapsulated sentences (SentenceRules.h), counted per address field.
struct TEncapsulated {
  std::uint64_t Lines = 0;
  TAddressCounts Addresses;
  bool operator==(const TEncapsulated&) const = default;
};

// The address field of a rejected line's candidate, the five characters
// behind its "$", as far as it has them; a cut line's is not known.
inline std::string_view RejectedAddressOf(std::string_view candidate, bool cut) {
  if (cut || candidate.size() < AddressFieldIndex + AddressFieldLength) return TAddressCounts::Other;
  return AddressFieldOf(candidate);
}

struct TLogAccount {
  std::uint64_t Kept = 0;                                   // whole lines and tails
  std::uint64_t Tails = 0;                                  // kept from a later "$" of their line
  std::array<std::uint64_t, RejectReasonCount> Rejected{};  // the lines not kept, by reason
  std::array<TLineSpot, RejectReasonCount> First{};         // where Rejected is above 0
  TAddressCounts Addresses;
  std::uint64_t InputBytes = 0;
  std::uint64_t CandidateBytes = 0;                                 // printable, from a line's first "$" to its end
  std::uint64_t NonPrintableBytes = 0;                              // dropped inside candidates; a line end ends one
  std::array<TAddressCounts, RejectReasonCount> RejectedAddresses;  // RejectedAddressOf
  std::array<TLineSpot, RejectReasonCount> Last{};                  // where Rejected is above 0
  TRejectRuns Runs;
  TStretch Stretch;
  TRepaired Repaired;
  TEncapsulated Encapsulated;
  TLogTime Time;

  std::uint64_t Count(TRejectReason reason) const { return Rejected[static_cast<std::size_t>(reason)]; }
  // The rejected lines are cut or dropped (LineReasons.h).
  std::uint64_t Cut() const { return Count(TRejectReason::Cut); }
  std::uint64_t Dropped() const { return Lines() - Kept - Cut(); }
  const TLineSpot& FirstOf(TRejectReason reason) const { return First[static_cast<std::size_t>(reason)]; }
  const TLineSpot& LastOf(TRejectReason reason) const { return Last[static_cast<std::size_t>(reason)]; }
  const TAddressCounts& AddressesOf(TRejectReason reason) const {
    return RejectedAddresses[static_cast<std::size_t>(reason)];
  }
  std::uint64_t Lines() const;
  // Before a line's first "$", in lines without one, and every CR and LF.
  std::uint64_t OutsideBytes() const { return InputBytes - CandidateBytes - NonPrintableBytes; }

  void CountKept(std::string_view sentence, bool asTail) {
    ++Kept;
    Tails += asTail;
    Addresses.Add(AddressFieldOf(sentence));
    Time.TakeKept(sentence);
  }
  void CountRejected(TRejectReason reason, const TLineSpot& spot) {
    const auto index = static_cast<std::size_t>(reason);
    Time.TakeRejected(reason, Rejected[index] == 0);
    if (Rejected[index]++ == 0) First[index] = spot;
  }
  // line: the whole line, when it is shaped as an encapsulated sentence;
  // else nothing is counted.
  void CountIfEncapsulated(std::string_view line);
  // Adds the account of the batch's input number input.
  void AddUp(const TLogAccount& other, std::size_t input);

  bool operator==(const TLogAccount&) const = default;
};

// A line's bytes as they stood in the input, from its first "$" to its line
// end: whole, or only the first RawHeadLength of them for a line that was
// cut or whose bytes run beyond MaxRawLength.
inline constexpr std::size_t RawHeadLength = 64;
inline constexpr std::size_t MaxRawLength = 2 * MaxSentenceLength;

struct TRawBytes {
  std::string_view Bytes;
  bool Whole;
};

// A line that was not kept, as the account hands it to whoever lists them.
struct TRejectedLine {
  TLineSpot Spot;
  TRejectReason Reason;
  std::string_view Candidate;  // its printable bytes from its first "$", as far as the scan kept them
  TRawBytes Raw;
};

// A kept line whose sentence lost bytes that are not printable.
struct TRepairedLine {
  TLineSpot Spot;
  std::string_view Sentence;
  TRawBytes Raw;
};

class TRejectSink {
public:
  virtual void Take(const TRejectedLine& line) = 0;
  virtual void TakeRepaired(const TRepairedLine& line) = 0;

protected:
  ~TRejectSink() = default;
};
