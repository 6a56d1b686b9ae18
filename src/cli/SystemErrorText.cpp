#include "SystemErrorText.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <cstring>
#endif

namespace {

NativeString MessageOf(TSystemError reason) {
#ifdef _WIN32
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(reason), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  NativeString message = length ? NativeString(buffer, length) : NativeString();
  LocalFree(buffer);
  // Windows' messages end with a full stop and CR LF.
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  if (message.empty()) message = L"error " + std::to_wstring(reason);
  return message;
#else
  return std::strerror(static_cast<int>(reason));
#endif
}

}  // namespace

NativeString ReasonSuffix(TSystemError reason) {
  if (reason == 0) return {};
  return NATIVE(" (") + MessageOf(reason) + NATIVE(")");
}

NativeString WithReason(NativeStringView text, TSystemError reason) {
  constexpr NativeStringView LineBreak = NATIVE("\r\n");
  const bool broken = text.size() >= LineBreak.size() && text.substr(text.size() - LineBreak.size()) == LineBreak;
  const NativeStringView line = broken ? text.substr(0, text.size() - LineBreak.size()) : text;
  return NativeString(line) + ReasonSuffix(reason) + (broken ? NativeString(LineBreak) : NativeString());
}
