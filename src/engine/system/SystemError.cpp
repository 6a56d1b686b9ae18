/*
 * Reads and clears the calling thread's last error code: GetLastError on Windows, errno elsewhere.
 */
#include "SystemError.h"

#ifdef _WIN32
#include <windows.h>

TSystemError LastSystemError() { return GetLastError(); }
void ClearSystemError() { SetLastError(0); }
#else
#include <cerrno>

TSystemError LastSystemError() { return static_cast<TSystemError>(errno); }
void ClearSystemError() { errno = 0; }
#endif
