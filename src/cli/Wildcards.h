#pragma once
// cmd.exe and PowerShell hand "*.nmea" to the program as it stands, so the
// tool expands it as Windows console tools do. POSIX shells expand for
// themselves: there every argument is a name.

#include <vector>

#include "system/NativeText.h"

// Each path holding "*" or "?" in its last component becomes the files whose
// long names it matches there (WildcardPattern.h), in Explorer's order
// (folders are not matched); a pattern that matches nothing stays as it is,
// so the batch reports that it cannot be opened. Other paths pass unchanged.
std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& paths);
