// The scan kernel over any bytes, fed in blocks of any sizes at any place in
// a block's memory: the sentences it returns are exactly those of the plain
// whole-buffer rules, and so, in its accounting form, are the account of the
// lines and the list of those not kept. The first byte seeds the block sizes and places, and
// after which sentences the sink stops the scan, so that it resumes in
// mid-block. The buffer around each block is poisoned, so a scan that reads
// one byte before or behind its block stops with AddressSanitizer's report.
// VANTREL_SCAN=sse2|avx2|avx512 fuzzes that path; one the processor lacks is
// refused with exit status 77.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceAccount.h"
#include "ReferenceRules.h"
#include "scan/ScanBlock.h"
#include "scan/SentenceScanner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* const asked = std::getenv("VANTREL_SCAN");
  if (asked != nullptr && ScanPathName(ScanPathInUse()) != asked) {
    std::fprintf(stderr, "ScannerFuzz: this processor has no scan path %s\n", asked);
    std::exit(77);
  }
  return 0;
}

namespace {

class TCollected final : public TSentenceSink {
public:
  explicit TCollected(unsigned seed) : FStops(seed) {}

  bool Take(std::string_view sentence) override {
    Sentences.emplace_back(sentence);
    return (FStops >> Sentences.size() % 8 & 1) == 0;
  }

  std::vector<std::string> Sentences;

private:
  unsigned FStops;  // bit i: stop after sentence 8k + i
};

// Where the blocks are put, aligned as the scanner's reads are.
alignas(64) unsigned char BlockMemory[BlockSize];

// The sentences of one scan of log, with the account when given one.
std::vector<std::string> Scan(std::string_view log, unsigned seed, TLogAccountState* account) {
  TCollected collected(seed);
  const TScanPath path = ScanPathInUse();
  std::string candidate;
  for (std::size_t offset = 0; offset < log.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t block = std::min<std::size_t>(1 + (seed >> 16) % BlockSize, log.size() - offset);
    // The poisoning can begin a region only at a multiple of eight bytes.
    const std::size_t place = (seed >> 4) % ((BlockSize - block) / 8 + 1) * 8;
    std::memcpy(BlockMemory + place, log.data() + offset, block);
    ASAN_POISON_MEMORY_REGION(BlockMemory, place);
    ASAN_POISON_MEMORY_REGION(BlockMemory + place + block, BlockSize - place - block);
    // Scanned on behind each sentence that stopped the scan, to the block's end.
    TBlockView view{BlockMemory, place + block, place};
    for (TBlockScanEnd end; (end = ScanBlock(path, view, candidate, collected, account)).Stopped;)
      view.Start = end.Resume;
    ASAN_UNPOISON_MEMORY_REGION(BlockMemory, BlockSize);
    offset += block;
  }
  if (account) account->EndInput(candidate);
  return collected.Sentences;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned seed = data[0];
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto expected = Reference::Sentences(log);
  if (Scan(log, seed, nullptr) != expected) std::abort();

  TLogAccount account;
  Reference::TRecordedRejects rejects;
  TLogAccountState accounting(account, &rejects);
  if (Scan(log, seed, &accounting) != expected) std::abort();
  const Reference::TAccounted accounted = Reference::Account(log);
  if (!(account == accounted.Account) || rejects.Lines != accounted.Rejects || rejects.Repaired != accounted.Repaired)
    std::abort();

  // The account alone skips the bytes of the lines the scan passes over.
  TLogAccount alone;
  TLogAccountState accountingAlone(alone, nullptr);
  if (Scan(log, seed, &accountingAlone) != expected || !(alone == accounted.Account)) std::abort();
  return 0;
}
