/*
 * Converts native text to the bytes a console stream gets and writes them: UTF-16 becomes UTF-8 on
 * Windows, and POSIX text passes unchanged.
 */
#include "ConsoleText.h"

#ifdef _WIN32
#include <windows.h>
#endif

std::string ToConsoleBytes(NativeStringView text) {
#ifdef _WIN32
  if (text.empty()) return {};
  // The first call only sizes the buffer and the second fills it; empty text was answered before,
  // as a zero length would make the call fail.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                      nullptr);
  return bytes;
#else
  return std::string(text);
#endif
}

void WriteConsoleText(std::FILE* stream, NativeStringView text) {
  const std::string bytes = ToConsoleBytes(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}
