#pragma once
// How long a probe of the install test waits: "--timeout SECONDS", one
// minute when not given.

#include <windows.h>

#include <cwchar>

inline ULONGLONG ProbeTimeoutMilliseconds(int argc, wchar_t** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::wcscmp(argv[i], L"--timeout") == 0) return std::wcstoull(argv[i + 1], nullptr, 10) * 1000;
  }
  return 60000;
}
