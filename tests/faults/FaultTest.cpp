/*
 * Builds real input and output faults and checks that a conversion meets them cleanly. Snapshot
 * records a folder's names and bytes before and after a case. BreakInput swaps the open input's
 * descriptor for one of a folder, so the next read fails. IsHandleOpen tells whether that
 * descriptor was closed. ExpectFailure converts the input alone and then in a batch ahead of Next,
 * which SetUp writes. Both times WatchReading fires the case's action once, at the first "Reading"
 * status.
 */
#include "FaultTest.h"

#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "BatchSettings.h"
#include "ConvertFile.h"
#include "ConvertFiles.h"
#include "Percentage.h"
#include "scan/SentenceScanner.h"

// The block is exactly BlockSize bytes: sentence, newline, filler, newline. With an 11-character
// sentence and a 4096-byte block the filler is 4083 bytes, so the sentence must be shorter than
// BlockSize - 1.
std::string Block(const std::string& sentence) {
  return sentence + "\n" + std::string(BlockSize - sentence.size() - 2, 'x') + "\n";
}

// Keys are bare file names, one level deep. Folders and FIFOs get markers because their bytes
// cannot be read, and a FIFO without a writer would wait.
TSnapshot Snapshot(const fs::path& folder) {
  TSnapshot snapshot;
  for (const auto& entry : fs::directory_iterator(folder))
    snapshot[entry.path().filename().native()] = entry.is_directory() ? "<folder>"
                                                 : entry.is_fifo()    ? "<fifo>"
                                                                      : ReadBytes(entry.path());
  return snapshot;
}

std::optional<fs::path> PreparedFolder(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value counts as unset, so the caller's test is skipped.
  if (value == nullptr || *value == '\0') return std::nullopt;
#ifdef _WIN32
  // Wine shows the Unix root as drive Z:.
  return fs::path(std::string("Z:") + value).make_preferred();
#else
  return fs::path(value);
#endif
}

#ifdef _WIN32

void BreakInput(const fs::path& folder) {
  const HANDLE input = reinterpret_cast<HANDLE>(InputFile.Value);
  CloseHandle(input);
  // The input handle is closed first so that the folder's handle can take its value.
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory.
  const HANDLE replacement = CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // The system hands out the lowest free handle value, the one just closed;
  // any other would leave the engine closing a handle it does not own.
  if (replacement != input) throw std::runtime_error("the folder's handle took another value");
}

bool IsHandleOpen(std::intptr_t handle) {
  DWORD flags = 0;
  // GetHandleInformation fails for a handle value that is no longer open.
  return GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags);
}

THold HoldFile(const fs::path& path, unsigned long access, unsigned long share) {
  const HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path.string());
  // The deleter closes the handle once the last copy of the THold is reset.
  return THold(handle, [](void* held) { CloseHandle(held); });
}

#else

void BreakInput(const fs::path& folder) {
  const int replacement = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // dup2 keeps the input's descriptor number but points it at the folder, so the engine's later
  // close still closes a descriptor it owns.
  if (replacement < 0 || dup2(replacement, static_cast<int>(InputFile.Value)) < 0)
    throw std::runtime_error("cannot swap the input's descriptor");
  close(replacement);
}

// F_GETFD returns -1 for a descriptor number that is not open.
bool IsHandleOpen(std::intptr_t handle) { return fcntl(static_cast<int>(handle), F_GETFD) != -1; }

#endif

// Resets the globals that cases change, so that no setting carries over to the next test. It also
// writes Next, the good batch entry with one GGA line.
void FaultTest::SetUp() {
  Postfix = NATIVE("_T");
  AbortRequested = false;
  DecimalSeparator = NATIVE('.');
  fs::create_directory(Next.parent_path());
  WriteBytes(Next, Gga + "\n");
}

void FaultTest::TearDown() { Postfix = NATIVE("_T"); }

namespace {

// At the first yield after a sentence of the named input: notes the input's
// handle and runs the case's action, so that it strikes in mid-read, once the
// read ahead of the scan is done.
void WatchReading(TRecordingUserInterface& ui, const fs::path& input, const std::function<void()>& duringRead,
                  std::intptr_t& handle) {
  const NativeString reading = NATIVE(" ") + input.filename().native() + NATIVE("  Reading");
  ui.OnYield = [&ui, reading, duringRead, &handle](int) {
    // A noted handle makes this fire only once per conversion.
    if (handle != -1 || !ui.StatusText().starts_with(reading)) return;
    handle = InputFile.Value;
    // Waiting lets the action strike after the read ahead has finished, at a known point of the
    // read.
    WaitUntilReadAheadRests();
    if (duringRead) duringRead();
  };
}

}  // namespace

void FaultTest::ExpectFailure(const fs::path& input, const TFault& fault) {
  const TSnapshot before = Snapshot(input.parent_path());
  THold held = fault.Hold ? fault.Hold() : nullptr;
  const NativeString path = Native(input);
  std::vector<NativeString> lines;
  // An input that never opens reports only the fault line, with no "File open:" line.
  if (fault.Opened) lines.push_back(NATIVE("File open: ") + path);
  lines.push_back(fault.Line);

  TRecordingUserInterface alone;
  std::intptr_t handle = -1;
  WatchReading(alone, input, fault.DuringRead, handle);
  EXPECT_EQ(ConvertFile(alone, path), FileFailed);
  if (fault.Opened) {
    ASSERT_NE(handle, -1) << "no sentence was read before the fault";
    EXPECT_FALSE(IsHandleOpen(handle)) << "the input is closed";
  }
  EXPECT_FALSE(InputFile.IsOpen());
  EXPECT_EQ(alone.ReportLines, lines);
  EXPECT_EQ(alone.StatusText(), fault.Status);

  TRecordingUserInterface batch;
  handle = -1;
  WatchReading(batch, input, fault.DuringRead, handle);
  // Removing this output first means the later read checks only what this batch wrote.
  fs::remove(Folder / "next" / "next_T.nmea");
  const TBatchResult result = ConvertFiles(batch, path + NATIVE(";") + Native(Next));
  const NativeString nextOutput = Native(Folder / "next" / "next") + Postfix + NATIVE(".nmea");
  lines.push_back(NATIVE("File open: ") + Native(Next));
  // A fault that hits every entry also makes the next entry a write error; otherwise it completes
  // with one line.
  lines.push_back(fault.HitsEveryEntry ? NATIVE("* File write error: ") + nextOutput + LineEnd
                                       : NATIVE("Completed: ") + nextOutput + NATIVE("   1 lines") + LineEnd);
  EXPECT_EQ(batch.ReportLines, lines) << "the batch goes on with the next entry";
  EXPECT_EQ(result.Succeeded, fault.HitsEveryEntry ? 0 : 1);
  if (!fault.HitsEveryEntry) {
    EXPECT_EQ(ReadBytes(nextOutput), Gga + "\r\n");
  }

  // Releasing the hold first lets Snapshot read a file that was held without sharing.
  held.reset();
  EXPECT_EQ(Snapshot(input.parent_path()), before) << "the input's folder keeps every byte and gains no file";
}
