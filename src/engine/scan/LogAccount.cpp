/*
 * Counts address fields in an open-addressing hash table kept at most half full, and merges each
 * input's account of a batch into the running one. Merging adds counts, keeps the earliest first
 * and the latest last spot of each reason, and tags every spot it takes with the input's index.
 */
#include "LogAccount.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "CheckSentence.h"

namespace {

// The field of a key, as KeyOfField composed it.
std::string AddressOf(std::uint64_t key) {
  // Undoes KeyOfField: the low 32 bits give the first four characters, bits 32 to 39 the fifth,
  // and the marker bit 40 is dropped.
  std::string address(AddressFieldLength, '\0');
  const auto head = static_cast<std::uint32_t>(key);
  std::memcpy(address.data(), &head, sizeof head);
  address[4] = static_cast<char>(key >> 32 & 0xFF);
  return address;
}

}  // namespace

void TAddressCounts::Insert(std::uint64_t key, std::uint64_t count) {
  // Grows before an insert would pass half full, so on an empty table the first insert grows it to
  // 256 slots.
  if (2 * (FUsed + 1) > FSlots.size()) Grow();
  TSlot& at = SlotFor(key);
  if (at.Key == key) {
    at.Count += count;
    return;
  }
  // Fields already in the table still count past the limit; a new one counts under Other, whose
  // own key ends the recursion.
  if (FUsed >= MaxAddressFields && key != KeyOf(Other)) return Insert(KeyOf(Other), count);
  at = {key, count};
  ++FUsed;
}

// The table stays at most half full, and begins with room enough for the
// fields of most logs to find their slots mostly at the first try.
void TAddressCounts::Grow() {
  std::vector<TSlot> old(std::max<std::size_t>(256, 2 * FSlots.size()));
  // 256 slots give a shift of 56, so the top 8 bits of the product index the table.
  FShift = 64 - static_cast<unsigned>(std::countr_zero(old.size()));
  old.swap(FSlots);
  FUsed = 0;
  for (const TSlot& slot : old)
    if (slot.Key != 0) Insert(slot.Key, slot.Count);
}

void TAddressCounts::AddUp(const TAddressCounts& other) {
  // The first input of a batch, as every input of one, is taken whole.
  if (FUsed == 0) {
    *this = other;
    return;
  }
  for (const TSlot& slot : other.FSlots)
    if (slot.Key != 0) Insert(slot.Key, slot.Count);
}

std::vector<std::pair<std::string, std::uint64_t>> TAddressCounts::Sorted() const {
  std::vector<std::pair<std::string, std::uint64_t>> sorted;
  for (const TSlot& slot : FSlots)
    if (slot.Key != 0) sorted.emplace_back(AddressOf(slot.Key), slot.Count);
  // Counts descending, ties by field text: GPGGA 5, GPRMC 5 and GPGSV 9 sort as GPGSV, GPGGA,
  // GPRMC.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return sorted;
}

std::uint64_t TLogAccount::Lines() const {
  std::uint64_t lines = Kept;
  for (const std::uint64_t count : Rejected) lines += count;
  return lines;
}

namespace {

TLineSpot InInput(const TLineSpot& spot, std::size_t input) { return {spot.Line, spot.Offset, input}; }

}  // namespace

void TLogAccount::CountIfEncapsulated(std::string_view line) {
  if (!IsLongEnough(line) || line[0] != EncapsulationStart || !HasComma(line) || !FindChecksumField(line)) return;
  ++Encapsulated.Lines;
  Encapsulated.Addresses.Add(AddressFieldOf(line));
}

void TLogAccount::AddUp(const TLogAccount& other, std::size_t input) {
  // Must run before Rejected is added to, as it picks each reason's first time by Rejected still
  // being 0.
  Time.AddUp(other.Time, Rejected, other.Rejected);
  Kept += other.Kept;
  Tails += other.Tails;
  for (std::size_t i = 0; i < RejectReasonCount; ++i) {
    if (other.Rejected[i] == 0) continue;
    if (Rejected[i] == 0) First[i] = InInput(other.First[i], input);
    Last[i] = InInput(other.Last[i], input);
    Rejected[i] += other.Rejected[i];
    RejectedAddresses[i].AddUp(other.RejectedAddresses[i]);
  }
  Addresses.AddUp(other.Addresses);
  InputBytes += other.InputBytes;
  CandidateBytes += other.CandidateBytes;
  NonPrintableBytes += other.NonPrintableBytes;
  // A run or a stretch ends with its input.
  Runs.Count += other.Runs.Count;
  // Only a strictly longer run replaces, so of equal runs the earlier input's stays.
  if (other.Runs.LongestLines > Runs.LongestLines) {
    Runs.LongestLines = other.Runs.LongestLines;
    Runs.Longest = InInput(other.Runs.Longest, input);
  }
  if (other.Stretch.Bytes > Stretch.Bytes) {
    Stretch = other.Stretch;
    Stretch.Input = input;
  }
  Encapsulated.Lines += other.Encapsulated.Lines;
  Encapsulated.Addresses.AddUp(other.Encapsulated.Addresses);
  // First comes from the first input that repaired any sentence.
  if (Repaired.Count == 0 && other.Repaired.Count != 0) Repaired.First = InInput(other.Repaired.First, input);
  Repaired.Count += other.Repaired.Count;
}
