#include "LogAccount.h"

#include <algorithm>
#include <bit>

namespace {

std::string AddressOf(std::uint64_t key) {
  std::string address(AddressFieldLength, ' ');
  for (std::size_t i = AddressFieldLength; i-- > 0; key >>= 8) address[i] = static_cast<char>(key & 0xFF);
  return address;
}

}  // namespace

void TAddressCounts::Insert(std::uint64_t key, std::uint64_t count) {
  if (2 * (FUsed + 1) > FSlots.size()) Grow();
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & mask) {
    TSlot& at = FSlots[slot];
    if (at.Key == key) {
      at.Count += count;
      return;
    }
    if (at.Key == 0) {
      if (FUsed >= MaxAddressFields && key != KeyOf(Other)) return Insert(KeyOf(Other), count);
      at = {key, count};
      ++FUsed;
      return;
    }
  }
}

// The table stays at most half full.
void TAddressCounts::Grow() {
  std::vector<TSlot> old(std::max<std::size_t>(64, 2 * FSlots.size()));
  FShift = 64 - static_cast<unsigned>(std::countr_zero(old.size()));
  old.swap(FSlots);
  FUsed = 0;
  for (const TSlot& slot : old)
    if (slot.Key != 0) Insert(slot.Key, slot.Count);
}

void TAddressCounts::AddUp(const TAddressCounts& other) {
  for (const TSlot& slot : other.FSlots)
    if (slot.Key != 0) Insert(slot.Key, slot.Count);
}

std::vector<std::pair<std::string, std::uint64_t>> TAddressCounts::Sorted() const {
  std::vector<std::pair<std::string, std::uint64_t>> sorted;
  for (const TSlot& slot : FSlots)
    if (slot.Key != 0) sorted.emplace_back(AddressOf(slot.Key), slot.Count);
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

void TLogAccount::CountRejected(TRejectReason reason, const TLineSpot& spot) {
  const auto index = static_cast<std::size_t>(reason);
  Time.TakeRejected(reason, Rejected[index] == 0);
  if (Rejected[index]++ == 0) First[index] = spot;
}

void TLogAccount::AddUp(const TLogAccount& other, std::size_t input) {
  Time.AddUp(other.Time, Rejected, other.Rejected);
  Kept += other.Kept;
  Tails += other.Tails;
  for (std::size_t i = 0; i < RejectReasonCount; ++i) {
    if (other.Rejected[i] == 0) continue;
    if (Rejected[i] == 0) First[i] = {other.First[i].Line, other.First[i].Offset, input};
    Rejected[i] += other.Rejected[i];
  }
  Addresses.AddUp(other.Addresses);
  InputBytes += other.InputBytes;
  CandidateBytes += other.CandidateBytes;
  NonPrintableBytes += other.NonPrintableBytes;
}
