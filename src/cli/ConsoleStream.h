#pragma once
// One standard stream of the console tool. A real Windows console gets its
// text as UTF-16 through WriteConsoleW, which shows every character whatever
// the console's code page. On Windows a file or a pipe gets the text in the
// console's output code page, or in UTF-8 when the tool has no console; on
// POSIX every stream gets the bytes as they are.

#include <cstdio>
#include <memory>

#include "system/NativeText.h"
#include "system/SystemError.h"

#ifdef _WIN32
#include <windows.h>
#endif

class TConsoleStream {
public:
  TConsoleStream() = default;
  TConsoleStream(const TConsoleStream&) = delete;
  TConsoleStream& operator=(const TConsoleStream&) = delete;
  virtual ~TConsoleStream() = default;

  virtual void Write(NativeStringView text) = 0;
  virtual void Flush() = 0;
  // A person watches it, so the status may show as a progress line.
  virtual bool IsInteractive() const = 0;
  // It understands "\033[K", erase to the end of the line.
  virtual bool TakesEscapes() const = 0;

  // Whether a write or a flush has failed, and the system's reason for the
  // first failure.
  bool Failed() const { return FFailed; }
  TSystemError FailureReason() const { return FFailureReason; }

protected:
  void NoteFailure(TSystemError reason) {
    if (FFailed) return;
    FFailed = true;
    FFailureReason = reason;
  }

private:
  bool FFailed = false;
  TSystemError FFailureReason = 0;
};

#ifdef _WIN32
// The console calls, a seam for the tests: a console cannot be faked under
// Wine from a script.
struct TConsoleApi {
  BOOL(WINAPI* GetMode)(HANDLE, LPDWORD);
  BOOL(WINAPI* SetMode)(HANDLE, DWORD);
  BOOL(WINAPI* WriteWide)(HANDLE, const VOID*, DWORD, LPDWORD, LPVOID);
  UINT(WINAPI* OutputCodePage)();
};
extern const TConsoleApi SystemConsoleApi;

// A console handle gets the console writer, with escapes only once virtual
// terminal processing could be switched on; any other handle gets bytes in
// the console's output code page (UTF-8 without a console).
std::unique_ptr<TConsoleStream> OpenConsoleStream(std::FILE* stream, const TConsoleApi& api = SystemConsoleApi);
#else
std::unique_ptr<TConsoleStream> OpenConsoleStream(std::FILE* stream);
#endif

// Characters as a console line shows them: surrogate pairs and UTF-8
// sequences count once.
std::size_t DisplayLength(NativeStringView text);
