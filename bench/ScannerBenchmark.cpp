// The scanner alone over a log held in memory, fed to it in 4096-byte blocks
// as the file reads would: shows what the scan costs without any system call.
//   scanner_benchmark LOG [benchmark options]

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "SentenceList.h"
#include "SentenceScanner.h"

namespace {

std::string Log;

void ScanLog(benchmark::State& state) {
  std::string sentence;
  for (auto _ : state) {
    TSentenceList lines("");
    sentence.clear();
    for (std::size_t offset = 0; offset < Log.size(); offset += ReadBufferSize) {
      BufferCount = std::min(ReadBufferSize, Log.size() - offset);
      BufferPos = 0;
      std::memcpy(ReadBuffer, Log.data() + offset, BufferCount);
      while (ScanReadBuffer(sentence)) {
        lines.Append(sentence);
        sentence.clear();
      }
    }
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Log.size()));
}

BENCHMARK(ScanLog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr << "usage: scanner_benchmark LOG [benchmark options]\n";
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
