#pragma once
// Names derived from a path. "\", ":" and "/" all separate folders, so an
// output always lands beside its input.

#include "NativeText.h"

// The part after the last separator; the whole path when it has none.
NativeString ExtractFileName(NativeStringView path);

// The input path with postfix inserted before its extension: track.nmea
// gives track_T.nmea, track gives track_T. With a folder, the output goes
// there under the name it would have had beside its input.
NativeString OutputPath(NativeStringView inputPath, NativeStringView postfix, NativeStringView folder = {});
