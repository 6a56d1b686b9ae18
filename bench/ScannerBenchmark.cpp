// The scanner alone over a log held in memory, fed to it in 4096-byte blocks
// where they lie, as the conversion scans the blocks of each read: shows what
// the scan costs without any system call or copy of the input.
// The sentences go into an output buffer as the conversion writes them, one
// buffer that is handed on and reused when full, so that the figure is the
// scan's and not that of fresh memory.
//   scanner_benchmark LOG [benchmark options]
// ScanLog/plain/PATH times each path the processor has (sse2, avx2,
// avx512), ScanLog/plain the one the scanner takes (VANTREL_SCAN=sse2|avx2|
// avx512 asks for another; one the processor lacks is refused), and
// MemchrDollar the runtime's memchr finding every "$" of the same buffer: the
// ceiling of any scan, which must at least look at each "$".

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "output/OutputChunk.h"
#include "scan/LogAccount.h"
#include "scan/LogAccountState.h"
#include "scan/ScanBlock.h"
#include "scan/ScanPath.h"
#include "scan/SentenceScanner.h"

namespace {

// The log at an address that is a multiple of 64, as the read buffer is.
struct TLog {
  std::unique_ptr<unsigned char[]> Storage;
  unsigned char* Bytes = nullptr;
  std::size_t Size = 0;
};

TLog Log;

// Gathers the sentences into the conversion writer's chunk, emptied where
// the writer hands it on.
class TOutputBuffer final : public TSentenceSink {
public:
  bool Take(std::string_view sentence) override {
    if (!FChunk.Fits(sentence)) {
      benchmark::DoNotOptimize(FChunk.Bytes().data());
      FChunk.Clear();
    }
    FChunk.Append(sentence);
    ++Sentences;
    return true;
  }

  std::int64_t Sentences = 0;

private:
  TOutputChunk FChunk;
};

// The scan of the whole log, keeping its account when accounting.
void ScanLogOnce(TScanPath path, std::string& candidate, TOutputBuffer& output, bool accounting) {
  TLogAccount account;
  TLogAccountState scanAccount(account, nullptr);
  candidate.clear();
  for (std::size_t offset = 0; offset < Log.Size; offset += BlockSize)
    ScanBlock(path, {Log.Bytes + offset, std::min(BlockSize, Log.Size - offset), 0}, candidate, output,
              accounting ? &scanAccount : nullptr);
  scanAccount.EndInput(candidate);
  benchmark::DoNotOptimize(account.Kept);
}

void ScanLogOnPath(benchmark::State& state, TScanPath path, bool accounting) {
  std::string candidate;
  TOutputBuffer output;
  for (auto _ : state) ScanLogOnce(path, candidate, output, accounting);
  state.counters["sentences"] = static_cast<double>(output.Sentences) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log.Size));
  state.SetLabel(std::string(ScanPathName(path)));
}

void ScanLog(benchmark::State& state, bool accounting) { ScanLogOnPath(state, ScanPathInUse(), accounting); }

// The scan as a conversion makes it, and as --stats makes it.
BENCHMARK_CAPTURE(ScanLog, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanLog, keeping_the_account, true)->Unit(benchmark::kMillisecond);

void MemchrDollar(benchmark::State& state) {
  std::int64_t dollars = 0;
  for (auto _ : state) {
    dollars = 0;
    const unsigned char* const end = Log.Bytes + Log.Size;
    for (const unsigned char* at = Log.Bytes;
         (at = static_cast<const unsigned char*>(std::memchr(at, '$', static_cast<std::size_t>(end - at)))) != nullptr;
         ++at)
      ++dollars;
    benchmark::DoNotOptimize(dollars);
  }
  state.counters["dollars"] = static_cast<double>(dollars);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log.Size));
}
BENCHMARK(MemchrDollar)->Unit(benchmark::kMillisecond);

// Each path the processor has, so that figures compare across machines.
void RegisterEveryPath() {
  for (const TScanPath path : ScanPaths)
    if (ProcessorHas(path))
      benchmark::RegisterBenchmark(("ScanLog/plain/" + std::string(ScanPathName(path))).c_str(), ScanLogOnPath, path,
                                   false)
          ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: scanner_benchmark LOG [benchmark options]\n";
    return 2;
  }
  if (const char* asked = std::getenv("VANTREL_SCAN"); asked != nullptr && ScanPathName(ScanPathInUse()) != asked) {
    std::cerr << "scanner_benchmark: the scan path " << asked << " is not available here\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  if (log.empty()) {
    std::cerr << "scanner_benchmark: cannot read " << argv[1] << "\n";
    return 2;
  }
  Log.Storage.reset(new unsigned char[log.size() + 63]);
  Log.Bytes = Log.Storage.get() + (64 - reinterpret_cast<std::uintptr_t>(Log.Storage.get()) % 64) % 64;
  Log.Size = log.size();
  std::memcpy(Log.Bytes, log.data(), log.size());
  RegisterEveryPath();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
