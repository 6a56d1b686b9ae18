#include "FileNames.h"

namespace {

constexpr NativeStringView Separators = NATIVE("\\:/");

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

NativeString OutputPath(NativeStringView inputPath, NativeStringView postfix) {
  const std::size_t extension = ExtensionStart(inputPath);
  NativeString output(inputPath.substr(0, extension));
  output += postfix;
  output += inputPath.substr(extension);
  return output;
}
