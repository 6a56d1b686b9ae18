#pragma once
// The system's own code for why a call failed, so that a user interface can
// say why beside its report line: errno on POSIX, GetLastError on Windows.

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

// 0: no reason known.
using TSystemError = unsigned long;

// The code the last failing system call of this thread left.
inline TSystemError LastSystemError() {
#ifdef _WIN32
  return GetLastError();
#else
  return static_cast<TSystemError>(errno);
#endif
}

// Before a step whose failure is to be explained: a code left by an earlier
// call must not pass for its reason.
inline void ClearSystemError() {
#ifdef _WIN32
  SetLastError(0);
#else
  errno = 0;
#endif
}
