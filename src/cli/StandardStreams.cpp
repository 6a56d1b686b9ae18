#include "StandardStreams.h"

#include <cstdio>
#include <memory>

#include "ConvertFile.h"
#include "FileAccess.h"
#include "OutputFile.h"
#include "SentenceScanner.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr NativeStringView InputName = NATIVE("standard input");
constexpr NativeStringView OutputName = NATIVE("standard output");

// Each piece goes down the pipe at once, so the next program there sees the
// sentences while the input still flows. Nothing can be taken back: an abort
// or a failure leaves what was written.
class TStandardOutput final : public TOutputFile {
public:
  bool Write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  }
  bool Commit() override { return std::fflush(stdout) == 0; }
};

}  // namespace

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::int64_t ConvertStandardInput(TUserInterface& ui) {
  const NativeString inputName(InputName);
  ui.SetStatusText(NATIVE(" ") + inputName + NATIVE("  Open"));
  ui.YieldToUserInterface();

  std::uint64_t size = 0;
  const auto input = StandardInput(size);
  if (!input) {
    ui.SetStatusText(NATIVE("  Can not open: ") + inputName);
    ui.AppendReportLine(NATIVE("* Can not open: ") + inputName + NATIVE("\r\n"));
    return FileFailed;
  }
  // Standard input stays open: it is the process's, not the batch's.
  UseInputFile(*input, size);
  ui.AppendReportLine(NATIVE("File open: ") + inputName);
  return ConvertStream(
      ui, inputName, NativeString(OutputName), [] { return std::make_unique<TStandardOutput>(); }, {});
}
