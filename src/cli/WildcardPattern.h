#pragma once
// The tool's own test of a long file name against a pattern. FindFirstFileExW
// also matches the 8.3 short name, so "*.nme" finds "track_T.nmea" through
// "TRACK_~1.NME"; each name it returns is tested again here.

#ifdef _WIN32
#include <string_view>

// Whether the whole name matches: "*" any run of characters (none too), "?"
// exactly one, any other character itself with case ignored as the file
// system ignores it. A name without a dot also matches a pattern that wants
// one at its end ("README" matches "*.*" and "*.").
bool MatchesWildcardPattern(std::wstring_view name, std::wstring_view pattern);
#endif
