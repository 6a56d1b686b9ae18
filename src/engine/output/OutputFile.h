#pragma once
// An output file while it is written. Its bytes go into a temporary beside
// it, which becomes the file at its path only when committed, so that a
// failing write, an abort or an input without sentences never costs an
// existing output, and a killed run leaves no file but, killed while a
// replacement takes the earlier output's place, one temporary (on POSIX the
// next run of the same output removes it). A replaced output keeps
// its permissions and owner (on Windows what ReplaceFileW keeps: attributes,
// creation time, short name, DACL, encryption and compression, not the
// owner), a symbolic link there keeps pointing at it, and other hard links to
// it see the new one. Where no file may be created beside an earlier output
// that may be written, or where it has other hard links, the bytes wait in
// the system's temporary folder and are written over it at the commit, which
// keeps a copy of it to put back should a step fail. OutputCommit.h holds the
// order of the steps; OutputFileWin32.cpp and OutputFilePosix.cpp take them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "system/FileAccess.h"
#include "system/NativeText.h"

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
  // Raises std::bad_alloc before anything changed.
  virtual bool Commit() = 0;
};

// The system calls of a commit, a seam for the tests: they make any of them
// fail, as a failing disk would, and on Windows ReplaceFileW fail as another
// program that holds a file makes it fail, which Wine cannot show.
struct TOutputCalls {
  // Reads from the file's position; count is 0 at its end.
  bool (*Read)(TFileHandle file, char* buffer, std::size_t size, std::size_t& count);
  bool (*Write)(TFileHandle file, const char* bytes, std::size_t size);
  bool (*Rewind)(TFileHandle file);
  bool (*Size)(TFileHandle file, std::int64_t& size);
  // A larger size takes its room on the disk at once; a smaller cuts the file.
  bool (*Resize)(TFileHandle file, std::int64_t size);
  bool (*Flush)(TFileHandle file);  // onto the disk
#ifdef _WIN32
  // ReplaceFileW with a backup name; false with the error in GetLastError.
  bool (*Replace)(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup);
  void (*Wait)(unsigned long milliseconds);
#endif
};
extern const TOutputCalls SystemOutputCalls;

// Every output flushed onto the disk before it takes its name and is reported
// "Completed", for scripts that remove their inputs afterwards (the console
// tool's --sync).
extern bool SyncOutputs;

// Starts the output at path. Nothing when it cannot be written: an existing
// file there that may not be replaced (read only, write only where it is to
// be written over in place, held by another program for longer than about
// two seconds, no plain file), that is the open input
// under any name, or a folder where no file may be created and no earlier
// output may be written. The same checks meet whatever stands at the path at
// the commit.
std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input,
                                              const TOutputCalls& calls = SystemOutputCalls);

// The bytes an output file begins with: EF BB BF when the system's ANSI code
// page is UTF-8, nothing otherwise (and always nothing on POSIX).
std::string_view OutputFilePreamble();
