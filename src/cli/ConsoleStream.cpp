#include "ConsoleStream.h"

#include <algorithm>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

class TByteStream final : public TConsoleStream {
public:
#ifdef _WIN32
  TByteStream(std::FILE* stream, UINT codePage) : FStream(stream), FInteractive(false), FCodePage(codePage) {}
#else
  TByteStream(std::FILE* stream, bool interactive) : FStream(stream), FInteractive(interactive) {}
#endif

  void Write(NativeStringView text) override {
#ifdef _WIN32
    // No flags: a character the code page lacks becomes its best fit or the
    // code page's default character, never a part of a sequence.
    if (text.empty()) return;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(FCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(FCodePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
    WriteBytes(bytes);
#else
    WriteBytes(text);
#endif
  }
  void Flush() override {
    if (std::fflush(FStream) != 0) NoteFailure(LastSystemError());
  }
  bool IsInteractive() const override { return FInteractive; }
  bool TakesEscapes() const override { return true; }

private:
  void WriteBytes(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), FStream) != bytes.size()) NoteFailure(LastSystemError());
  }

  std::FILE* FStream;
  bool FInteractive;
#ifdef _WIN32
  UINT FCodePage;
#endif
};

#ifdef _WIN32
class TWindowsConsole final : public TConsoleStream {
public:
  TWindowsConsole(HANDLE console, const TConsoleApi& api, DWORD modeBefore)
      : FConsole(console), FApi(api), FModeBefore(modeBefore) {
    // Programs started from cmd get a console with escape sequences off.
    FTakesEscapes = (modeBefore & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                    FApi.SetMode(console, modeBefore | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    FModeChanged = (modeBefore & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 && FTakesEscapes;
  }
  // The console outlives the tool: cmd gets it back as it was.
  ~TWindowsConsole() override {
    if (FModeChanged) FApi.SetMode(FConsole, FModeBefore);
  }

  void Write(NativeStringView text) override {
    // Old consoles refuse very long writes; a pair is never split.
    constexpr std::size_t Piece = 8192;
    while (!text.empty()) {
      std::size_t count = std::min(text.size(), Piece);
      if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
      DWORD written = 0;
      if (!FApi.WriteWide(FConsole, text.data(), static_cast<DWORD>(count), &written, nullptr) || written == 0) {
        NoteFailure(GetLastError());
        return;
      }
      text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
  }
  void Flush() override {}
  bool IsInteractive() const override { return true; }
  bool TakesEscapes() const override { return FTakesEscapes; }

private:
  HANDLE FConsole;
  TConsoleApi FApi;
  DWORD FModeBefore;
  bool FTakesEscapes = false;
  bool FModeChanged = false;
};
#endif

}  // namespace

#ifdef _WIN32
const TConsoleApi SystemConsoleApi{GetConsoleMode, SetConsoleMode, WriteConsoleW, GetConsoleOutputCP};

std::unique_ptr<TConsoleStream> OpenConsoleStream(std::FILE* stream, const TConsoleApi& api) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !api.GetMode(handle, &mode)) {
    // As Windows' own console tools write into a pipe or file, and as
    // PowerShell and cmd's type read it back; 0: the tool has no console.
    const UINT codePage = api.OutputCodePage();
    return std::make_unique<TByteStream>(stream, codePage != 0 ? codePage : CP_UTF8);
  }
  std::fflush(stream);
  return std::make_unique<TWindowsConsole>(handle, api, mode);
}
#else
std::unique_ptr<TConsoleStream> OpenConsoleStream(std::FILE* stream) {
  return std::make_unique<TByteStream>(stream, isatty(fileno(stream)) != 0);
}
#endif

std::size_t DisplayLength(NativeStringView text) {
#ifdef _WIN32
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](wchar_t c) { return !IS_LOW_SURROGATE(c); }));
#else
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
#endif
}
