#pragma once
// The engine's seam to the input files. FileAccessWin32.cpp and
// FileAccessPosix.cpp implement it; OutputFile.h is its seam to the outputs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "NativeText.h"

// An open input file. Holds the platform handle (a HANDLE or a descriptor).
struct TFileHandle {
  std::intptr_t Value = -1;
  bool IsOpen() const { return Value != -1; }
};

// Opens an existing file for reading only, sharing reading, writing, renaming
// and deleting with other programs (a logger may rotate its log meanwhile);
// fills size. Nothing when it cannot be opened or sized.
std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size);

// Reads up to count bytes. Nothing on a read error (errorCode then holds the
// system's code); 0 only at the end of the file.
std::optional<std::size_t> ReadFileBlock(TFileHandle file, void* buffer, std::size_t count,
                                         unsigned long& errorCode);

void CloseFile(TFileHandle& file);
