#pragma once
// An output file while it is written. Its bytes go into a temporary beside
// it, which becomes the file at its path only when committed, so that a
// failing write, an abort or an input without sentences never costs an
// existing output. OutputFileWin32.cpp and OutputFilePosix.cpp implement it.

#include <memory>
#include <string_view>

#include "FileAccess.h"
#include "NativeText.h"

class TOutputFile {
public:
  TOutputFile() = default;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  // An output that was not committed leaves nothing behind.
  virtual ~TOutputFile() = default;

  // Appends bytes; false when they could not be written.
  virtual bool Write(std::string_view bytes) = 0;
  // Puts the output in place; false when that failed (nothing then changed).
  virtual bool Commit() = 0;
};

// Starts the output at path. Nothing when it cannot be written: an existing
// file there that may not be replaced (read only, in use), that is the open
// input under any name, or a folder without room for the temporary.
std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input);

// The bytes an output file begins with: EF BB BF when the system's ANSI code
// page is UTF-8, nothing otherwise (and always nothing on POSIX).
std::string_view OutputFilePreamble();
