#pragma once
// An output file while it is written. Its bytes go into a temporary beside
// it, which becomes the file at its path only when committed, so that a
// failing write, an abort or an input without sentences never costs an
// existing output, and a killed run leaves no file. A replaced output keeps
// its permissions, owner or security, a symbolic link there keeps pointing at
// it, and other hard links to it see the new one. Where no file may be
// created beside an earlier output that may be written, the bytes wait in the
// system's temporary folder and are written over it at the commit.
// OutputFileWin32.cpp and OutputFilePosix.cpp implement it.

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
// file there that may not be replaced (read only, held by another program
// for longer than half a second, no plain file), that is the open input under
// any name, or a folder where no file may be created and no earlier output
// may be written.
std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input);

// The bytes an output file begins with: EF BB BF when the system's ANSI code
// page is UTF-8, nothing otherwise (and always nothing on POSIX).
std::string_view OutputFilePreamble();
