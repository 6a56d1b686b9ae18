#include "Wildcards.h"

#ifdef _WIN32
#include <algorithm>

#include <windows.h>

#include "CommandLine.h"
#include "WildcardPattern.h"
#include "system/FileNames.h"

namespace {

// Explorer's order, where the user looks: digits as numbers (log2 before
// log10) and case ignored, in the user's locale; names it holds equal keep
// an ordinal order, so the batch's order never depends on the listing's.
bool ComesBefore(const NativeString& a, const NativeString& b) {
  const int size = static_cast<int>(a.size());
  const int otherSize = static_cast<int>(b.size());
  const int order = CompareStringEx(LOCALE_NAME_USER_DEFAULT, SORT_DIGITSASNUMBERS | NORM_IGNORECASE, a.c_str(), size,
                                    b.c_str(), otherSize, nullptr, nullptr, 0);
  if (order != 0 && order != CSTR_EQUAL) return order == CSTR_LESS_THAN;
  return CompareStringOrdinal(a.c_str(), size, b.c_str(), otherSize, FALSE) == CSTR_LESS_THAN;
}

// The files in the pattern's folder whose long names match it.
std::vector<NativeString> MatchingFiles(const NativeString& path, const NativeString& pattern) {
  std::vector<NativeString> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && MatchesWildcardPattern(found.cFileName, pattern))
      names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), ComesBefore);
  return names;
}

}  // namespace

std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& paths) {
  std::vector<NativeString> expanded;
  for (const NativeString& path : paths) {
    const NativeString pattern = ExtractFileName(path);
    const std::vector<NativeString> names =
        pattern.find_first_of(L"*?") != NativeString::npos ? MatchingFiles(path, pattern) : std::vector<NativeString>{};
    if (names.empty()) {
      expanded.push_back(path);
      continue;
    }
    const NativeString folder = path.substr(0, path.size() - pattern.size());
    for (const NativeString& name : names) {
      // A file named "-" that a pattern matched is that file, not standard input.
      const bool standsForInput = folder.empty() && name == StandardStreamName;
      expanded.push_back((standsForInput ? NativeString(L".\\") : folder) + name);
    }
  }
  return expanded;
}
#else
std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& paths) { return paths; }
#endif
