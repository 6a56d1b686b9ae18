#include "StandardStreams.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "output/OutputFile.h"
#include "scan/SentenceScanner.h"
#include "system/FileAccess.h"
#include "system/FileNames.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace {

constexpr NativeStringView InputName = NATIVE("standard input");
constexpr NativeStringView OutputName = NATIVE("standard output");

// Each piece goes down the pipe at once, so the next program there sees the
// sentences while the input still flows. Nothing can be taken back: an abort
// or a failure leaves what was written. The system's own writes, never the C
// library's buffer: a write that an abort interrupts leaves nothing behind
// that the end of the program would try to write again.
class TStandardOutput final : public TOutputFile {
public:
  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const auto done = WriteSome(bytes);
      if (done <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
  }
  bool Commit() override { return true; }

private:
#ifdef _WIN32
  // A reader that closed the pipe fails the write (ERROR_NO_DATA); so does
  // an abort, which cancels it.
  static long long WriteSome(std::string_view bytes) {
    DWORD done = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    // done as a signed count first: DWORD and -1 would meet as DWORD.
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), count, &done, nullptr)
               ? static_cast<long long>(done)
               : -1;
  }
#else
  // A reader that closed the pipe ends the program with SIGPIPE, as it ends
  // cat. An abort interrupts the write with a signal; any other signal lets
  // it go on.
  static long long WriteSome(std::string_view bytes) {
    for (;;) {
      const ssize_t done = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (done >= 0 || errno != EINTR || AbortRequested) return done;
    }
  }
#endif
};

std::int64_t RefuseOutput(TUserInterface& ui, NativeStringView outputName) {
  const NativeString refused = NATIVE("Output is standard input's file: ") + NativeString(outputName);
  ui.SetStatusText(NATIVE("  ") + refused);
  ui.AppendReportLine(NATIVE("* ") + refused + NATIVE("\r\n"));
  return FileFailed;
}

}  // namespace

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::int64_t ConvertStandardInput(TUserInterface& ui) {
  const NativeString inputName(InputName);
  std::uint64_t size = 0;
  std::optional<TFileHandle> input;
  if (!OpenReported(ui, inputName, [&] { return (input = StandardInput(size)).has_value(); })) return FileFailed;
  // A filter that wrote into its own input would read its output again and
  // again, until the disk is full.
  if (IsSameFile(*input, StandardOutput())) return RefuseOutput(ui, OutputName);
  // Standard input stays open: it is the process's, not the batch's.
  UseInputFile(*input, size);
  return ConvertStream(ui, inputName, NativeString(OutputName), [] { return std::make_unique<TStandardOutput>(); }, {});
}

std::int64_t ConvertFileBesideStandardInput(TUserInterface& ui, const NativeString& path) {
  std::uint64_t size = 0;
  const auto input = StandardInput(size);
  const NativeString outputPath = OutputPath(path, Postfix, OutputFolder);
  if (input && IsSameFile(outputPath, *input)) return RefuseOutput(ui, outputPath);
  return ConvertFile(ui, path);
}
