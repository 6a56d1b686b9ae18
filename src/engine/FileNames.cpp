#include "FileNames.h"

namespace {

constexpr NativeStringView Separators = NATIVE("\\:/");
#ifdef _WIN32
constexpr NativeChar PreferredSeparator = L'\\';
#else
constexpr NativeChar PreferredSeparator = '/';
#endif

// Index of the extension's dot, or the path's length when it has none.
std::size_t ExtensionStart(NativeStringView path) {
  const std::size_t dot = path.find_last_of(NATIVE('.'));
  if (dot == NativeStringView::npos) return path.size();
  const std::size_t separator = path.find_first_of(Separators, dot);
  return separator == NativeStringView::npos ? dot : path.size();
}

}  // namespace

NativeString ExtractFileName(NativeStringView path) {
  const std::size_t separator = path.find_last_of(Separators);
  return NativeString(separator == NativeStringView::npos ? path : path.substr(separator + 1));
}

NativeString OutputPath(NativeStringView inputPath, NativeStringView postfix, NativeStringView folder) {
  const std::size_t extension = ExtensionStart(inputPath);
  NativeString output(inputPath.substr(0, extension));
  output += postfix;
  output += inputPath.substr(extension);
  if (folder.empty()) return output;
  NativeString inFolder(folder);
  // "C:" is the current folder of drive C, "C:\" its root: neither gets a separator.
  if (Separators.find(inFolder.back()) == NativeStringView::npos) inFolder += PreferredSeparator;
  return inFolder + ExtractFileName(output);
}
