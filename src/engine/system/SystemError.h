#pragma once
// The system's own code for why a call failed, so that a user interface can
// say why beside its report line: errno on POSIX, GetLastError on Windows.

// 0: no reason known.
using TSystemError = unsigned long;

// The code the last failing system call of this thread left.
TSystemError LastSystemError();

// Before a step whose failure is to be explained: a code left by an earlier
// call must not pass for its reason.
void ClearSystemError();
