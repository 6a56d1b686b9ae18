// The scanner alone over a log held in memory, fed to it in 4096-byte blocks
// as the file reads would: shows what the scan costs without any system call.
// The sentences go into an output buffer as the conversion writes them, one
// buffer that is handed on and reused when full, so that the figure is the
// scan's and not that of fresh memory.
//   scanner_benchmark LOG [benchmark options]
// VANTREL_SCAN=sse2|avx2|avx512 times that path; one the processor lacks is
// refused.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "ScanPath.h"
#include "SentenceScanner.h"

namespace {

constexpr std::size_t OutputBufferSize = std::size_t{1} << 20;

std::string Log;

void ScanLog(benchmark::State& state) {
  std::string sentence;
  std::string output;
  output.reserve(OutputBufferSize);
  std::int64_t sentences = 0;
  for (auto _ : state) {
    sentence.clear();
    for (std::size_t offset = 0; offset < Log.size(); offset += ReadBufferSize) {
      BufferCount = std::min(ReadBufferSize, Log.size() - offset);
      BufferPos = 0;
      std::memcpy(ReadBuffer + 0, Log.data() + offset, BufferCount);
      while (ScanReadBuffer(sentence)) {
        if (output.size() + sentence.size() + 2 > OutputBufferSize) {
          benchmark::DoNotOptimize(output.data());
          output.clear();
        }
        output += sentence;
        output += "\r\n";
        ++sentences;
        sentence.clear();
      }
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["sentences"] = static_cast<double>(sentences) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log.size()));
  state.SetLabel(std::string(ScanPathName(ScanPathInUse())));
}

BENCHMARK(ScanLog)->Unit(benchmark::kMillisecond);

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
  Log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (Log.empty()) {
    std::cerr << "scanner_benchmark: cannot read " << argv[1] << "\n";
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
