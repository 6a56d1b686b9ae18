#include "Wildcards.h"

#ifdef _WIN32
#include <algorithm>

#include <windows.h>

namespace {

constexpr NativeStringView Separators = L"\\/:";

bool HasWildcard(NativeStringView path) {
  const std::size_t separator = path.find_last_of(Separators);
  const NativeStringView name = separator == NativeStringView::npos ? path : path.substr(separator + 1);
  return name.find_first_of(L"*?") != NativeStringView::npos;
}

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
    const std::vector<NativeString> names = HasWildcard(path) ? MatchingFiles(path) : std::vector<NativeString>{};
    if (names.empty()) {
      expanded.push_back(path);
      continue;
    }
    const std::size_t separator = path.find_last_of(Separators);
    const NativeString folder = separator == NativeString::npos ? NativeString() : path.substr(0, separator + 1);
    for (const NativeString& name : names) expanded.push_back(folder + name);
  }
  return expanded;
}
#else
std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& paths) { return paths; }
#endif
