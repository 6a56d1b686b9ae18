#include "Wildcards.h"

#ifdef _WIN32
#include <algorithm>

#include <windows.h>

#include "CommandLine.h"
#include "FileNames.h"

namespace {

// The matching files' names, sorted as Explorer and dir list them: ordinal,
// ignoring case.
std::vector<NativeString> MatchingFiles(const NativeString& pattern) {
  std::vector<NativeString> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), [](const NativeString& a, const NativeString& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
  });
  return names;
}

}  // namespace

std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& paths) {
  std::vector<NativeString> expanded;
  for (const NativeString& path : paths) {
    const NativeString pattern = ExtractFileName(path);
    const std::vector<NativeString> names =
        pattern.find_first_of(L"*?") != NativeString::npos ? MatchingFiles(path) : std::vector<NativeString>{};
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
