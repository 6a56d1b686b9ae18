#pragma once
// Names derived from a path. The engine takes "\", ":" and "/" alike as
// separators, so an output always lands beside its input. The window
// program's own paths (its settings file, the Browse folder) come from the
// system, and there only "\" and ":" separate, as Windows' shell has them.

#include <cstddef>
#include <optional>

#include "NativeText.h"

inline constexpr NativeStringView AnySeparator = NATIVE("\\:/");
inline constexpr NativeStringView ShellSeparators = NATIVE("\\:");

// The folder part, up to and including the last separator; empty when the
// path has none.
NativeString ExtractFilePath(NativeStringView path, NativeStringView separators = AnySeparator);

// The part after the last separator; the whole path when it has none.
NativeString ExtractFileName(NativeStringView path, NativeStringView separators = AnySeparator);

// The extension with its dot (".nmea"): from the last dot of the file name
// on, or nothing when the file name has no dot.
NativeString ExtractFileExt(NativeStringView path);

// The path with its extension replaced by extension (which may be empty).
NativeString ChangeFileExt(NativeStringView path, NativeStringView extension,
                           NativeStringView separators = AnySeparator);

// The input path with postfix inserted before its extension: track.nmea
// gives track_T.nmea, track gives track_T. With a folder, the output goes
// there under the name it would have had beside its input.
NativeString OutputPath(NativeStringView inputPath, NativeStringView postfix, NativeStringView folder = {});

// The first character of text that a file name may not hold on Windows
// (separators "\" "/" ":", "<>\"|?*" and the codes 0 to 31), or nothing. A
// postfix must pass it, so that an output never leaves its input's folder.
std::optional<NativeChar> FindForbiddenNameCharacter(NativeStringView text);

// The path's length as Windows counts it, in UTF-16 units; on POSIX the UTF-8
// bytes are decoded first (a byte that is no part of a sequence counts one).
std::size_t PathLength(NativeStringView path);
