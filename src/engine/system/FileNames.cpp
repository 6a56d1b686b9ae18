/*
 * Splits paths into folder, file name and extension. It builds an output's path from an input's
 * path by putting a postfix before the extension and, when a folder is given, moving the result
 * into that folder. It also finds characters that a file name may not hold, and measures a path in
 * UTF-16 units.
 */
#include "FileNames.h"

namespace {

#ifdef _WIN32
constexpr NativeChar PreferredSeparator = L'\\';
#else
constexpr NativeChar PreferredSeparator = '/';
#endif

// Index of the extension's dot, or the path's length when it has none.
std::size_t ExtensionStart(NativeStringView path, NativeStringView separators = AnySeparator) {
  const std::size_t dot = path.find_last_of(NATIVE('.'));
  if (dot == NativeStringView::npos) return path.size();
  // A dot with a separator behind it belongs to a folder's name: for "logs.old/track" the
  // extension is empty and its start is the path's length.
  const std::size_t separator = path.find_first_of(separators, dot);
  return separator == NativeStringView::npos ? dot : path.size();
}

// Where the file name begins: behind the last separator.
std::size_t FileNameStart(NativeStringView path, NativeStringView separators) {
  const std::size_t separator = path.find_last_of(separators);
  return separator == NativeStringView::npos ? 0 : separator + 1;
}

}  // namespace

NativeString ExtractFilePath(NativeStringView path, NativeStringView separators) {
  // The folder part keeps its trailing separator, so the path part followed by the file name gives
  // back the whole path.
  return NativeString(path.substr(0, FileNameStart(path, separators)));
}

NativeString ExtractFileName(NativeStringView path, NativeStringView separators) {
  return NativeString(path.substr(FileNameStart(path, separators)));
}

NativeString ExtractFileExt(NativeStringView path) { return NativeString(path.substr(ExtensionStart(path))); }

NativeString ChangeFileExt(NativeStringView path, NativeStringView extension, NativeStringView separators) {
  NativeString changed(path.substr(0, ExtensionStart(path, separators)));
  changed += extension;
  return changed;
}

NativeString OutputPath(NativeStringView inputPath, NativeStringView postfix, NativeStringView folder) {
  // The postfix goes before the extension: "track.nmea" with "_clean" gives "track_clean.nmea".
  // With folder "out" it becomes "out" plus the preferred separator plus "track_clean.nmea", and
  // the input's own folder is dropped.
  const std::size_t extension = ExtensionStart(inputPath);
  NativeString output(inputPath.substr(0, extension));
  output += postfix;
  output += inputPath.substr(extension);
  if (folder.empty()) return output;
  NativeString inFolder(folder);
  // "C:" is the current folder of drive C, "C:\" its root: neither gets a separator.
  if (AnySeparator.find(inFolder.back()) == NativeStringView::npos) inFolder += PreferredSeparator;
  return inFolder + ExtractFileName(output);
}

std::optional<NativeChar> FindForbiddenNameCharacter(NativeStringView text) {
  constexpr NativeStringView Forbidden = NATIVE("\\/:<>\"|?*");
  for (const NativeChar c : text)
    if (static_cast<unsigned>(c) < 32 || Forbidden.find(c) != NativeStringView::npos) return c;
  return std::nullopt;
}

#ifdef _WIN32

// Native strings here are UTF-16 already, so their units are counted as they stand.
std::size_t PathLength(NativeStringView path) { return path.size(); }

#else

std::size_t PathLength(NativeStringView path) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < path.size(); ++length) {
    const auto lead = static_cast<unsigned char>(path[i]);
    // A sequence's length comes from its lead byte; characters beyond U+FFFF
    // take two UTF-16 units.
    const std::size_t size = lead < 0xC2 || lead > 0xF4 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t follow = 1;
    while (follow < size && i + follow < path.size() && (static_cast<unsigned char>(path[i + follow]) & 0xC0) == 0x80)
      ++follow;
    // A cut-short sequence counts its lead byte as one unit, and its stray follow bytes count
    // singly on later turns. "é" (C3 A9) counts 1, and a four-byte character counts 2.
    if (follow == size) {
      i += size;
      if (size == 4) ++length;
    } else {
      ++i;
    }
  }
  return length;
}

#endif
