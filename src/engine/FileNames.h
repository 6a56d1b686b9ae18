#pragma once
// Names derived from a path. "\", ":" and "/" all separate folders, so an
// output always lands beside its input.

#include "NativeText.h"

// The part after the last separator; the whole path when it has none.
NativeString ExtractFileName(NativeStringView path);

// The input path with postfix inserted before its extension: track.nmea
// gives track_T.nmea, track gives track_T.
NativeString OutputPath(NativeStringView inputPath, NativeStringView postfix);
