#pragma once
// The engine's seam to files: the handle and the identity of a file, which
// inputs and outputs share, and the opening, reading and closing of inputs.
// FileAccessWin32.cpp and FileAccessPosix.cpp implement it; OutputFile.h
// adds the creation and commit of the outputs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "NativeText.h"

// An open input file. Holds the platform handle (a HANDLE or a descriptor).
struct TFileHandle {
  std::intptr_t Value = -1;
  // A FIFO, pipe or device: its bytes may be long in coming, so a read waits
  // only a little for them.
  bool MayWait = false;
  // On Windows a pipe that cannot be peeked (a socket, or under Wine a Unix
  // pipe): read on a worker thread, whose read the caller waits for only a
  // little, until StopReading.
  bool ReadOnWorker = false;
  bool IsOpen() const { return Value != -1; }
};

// How long a read of an input that may wait waits before it gives the caller
// back control, so that it can yield and see an abort.
inline constexpr int InputWaitMilliseconds = 20;

// Opens an existing file for reading only, sharing reading, writing, renaming
// and deleting with other programs (a logger may rotate its log meanwhile);
// fills size (0 when it has none, as a FIFO). The open never waits for a
// writer. Nothing when it cannot be opened or sized, or on Windows when it is
// a device (a serial port, the console), whose reads cannot be given a limit.
std::optional<TFileHandle> OpenFileForReading(const NativeString& path, std::uint64_t& size);

// The process's standard input as an input, for a conversion of a stream;
// fills size (0 when it is no file). It is not to be closed.
std::optional<TFileHandle> StandardInput(std::uint64_t& size);

// The process's standard output, for IsSameFile; not to be closed.
TFileHandle StandardOutput();

// How two files count whose identities the system cannot give.
enum class TUnknownIdentity { Different, Same };

// Whether both are one disk file (the same device and inode; on Windows the
// same volume serial number and file id). A device or a pipe never is: a
// terminal or /dev/null may well be standard input and output at once.
bool IsSameFile(TFileHandle a, TFileHandle b, TUnknownIdentity unknown = TUnknownIdentity::Different);
// Likewise for the file at path, its symbolic links followed.
bool IsSameFile(const NativeString& path, TFileHandle file);

#ifdef _WIN32
// The absolute path; path itself where the system cannot tell it.
NativeString AbsolutePath(const NativeString& path);
// The absolute path, in the \\?\ form, which the system takes beyond
// MAX_PATH characters, once it is MAX_PATH characters long or more.
NativeString LongPathForm(const NativeString& path);
#endif

enum class TReadResult {
  Delivered,  // bytes came
  Ended,      // the end of the input
  Waiting,    // an input that may wait has no bytes yet
  Failed,     // a read error; errorCode holds the system's code
};

// One read of an input: up to count bytes. Waits at most about
// InputWaitMilliseconds for an input that may wait.
TReadResult ReadInput(TFileHandle file, void* buffer, std::size_t count, std::size_t& delivered,
                      unsigned long& errorCode);

// Ends the worker that reads the input, if it has one: a read under way is
// cancelled and its bytes are lost. Before the input is closed, and when a
// conversion of standard input ends.
void StopReading(TFileHandle file);

void CloseFile(TFileHandle& file);
