#pragma once
// The system's reason for a failure as the console tool shows it behind the
// failure's line: " (No such file or directory)" on POSIX, the message of the
// error code on Windows, so that a script can cut it off at " (".

#include "system/NativeText.h"
#include "system/SystemError.h"

// Empty when no reason is known (0).
NativeString ReasonSuffix(TSystemError reason);

// text with the reason inserted before a CR LF that ends it.
NativeString WithReason(NativeStringView text, TSystemError reason);
