#pragma once
// The engine's one seam to the file system. FileAccessWin32.cpp and
// FileAccessPosix.cpp implement it; nothing else in the engine differs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NativeText.h"

// An open input file. Holds the platform handle (a HANDLE or a descriptor).
struct TFileHandle {
  std::intptr_t Value = -1;
  bool IsOpen() const { return Value != -1; }
};

// Opens an existing file for reading only, sharing reading and writing with
// other programs; fills size. Nothing when it cannot be opened or sized.
std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size);

// Reads up to count bytes. Nothing on a read error (errorCode then holds the
// system's code); 0 only at the end of the file.
std::optional<std::size_t> ReadFileBlock(TFileHandle file, void* buffer, std::size_t count,
                                         unsigned long& errorCode);

void CloseFile(TFileHandle& file);

// Writes the pieces, in order, as the file at path. They go into a temporary
// file beside path first, which is renamed over path only once it is
// complete, so that a failing write (a full disk) never costs an existing
// output; the temporary is removed on any failure. An existing file at path
// is refused, before anything is written, when it cannot be written (read
// only, in use) or is the open file input under any name.
bool WriteNewFile(const NativeString& path, TFileHandle input, const std::vector<std::string>& pieces);

// The bytes an output file begins with: EF BB BF when the system's ANSI code
// page is UTF-8, nothing otherwise (and always nothing on POSIX).
std::string_view OutputFilePreamble();
