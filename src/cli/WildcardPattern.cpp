#include "WildcardPattern.h"

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace {

// The system's uppercase table, as the file system compares names; a user's
// locale (Turkish "i") plays no part.
bool SameIgnoringCase(wchar_t a, wchar_t b) { return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

// Each "*" first takes nothing and takes one more character whenever the rest
// fails; going back to the last "*" is enough, so this never backtracks
// further.
bool MatchesWholeName(std::wstring_view name, std::wstring_view pattern) {
  constexpr std::size_t None = std::wstring_view::npos;
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t star = None;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || SameIgnoringCase(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != None) {
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

// A name without an extension also matches as if it ended in ".", as the
// system matches it: "*.*" takes "README" and "*." takes only such names.
bool MatchesWildcardPattern(std::wstring_view name, std::wstring_view pattern) {
  if (MatchesWholeName(name, pattern)) return true;
  return name.find(L'.') == std::wstring_view::npos && MatchesWholeName(std::wstring(name) + L'.', pattern);
}
#endif
