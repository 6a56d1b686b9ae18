// The output seam alone: what a committed, an abandoned and a killed output
// leave in the folder, and what a replaced output keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestFiles.h"
#include "UnprivilegedUser.h"
#include "output/OutputCommit.h"
#include "output/OutputFile.h"
#include "system/FileAccess.h"

namespace fs = std::filesystem;

namespace {

using TListing = std::map<fs::path, std::string>;

// The bytes of a file, or "<held>" for one that another handle holds
// without sharing reading (a temporary on Windows).
std::string BytesOrHeld(const fs::path& path) {
  try {
    return ReadBytes(path);
  } catch (const std::runtime_error&) {
    return "<held>";
  }
}

// Every file below folder with its bytes, links followed.
TListing Listing(const fs::path& folder) {
  TListing listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    listing[entry.path().lexically_relative(folder)] = entry.is_directory() ? "<folder>" : BytesOrHeld(entry.path());
  return listing;
}

const std::string Earlier = "an earlier output\r\n";
const std::string Sentence = "$GPGGA,1*4B\r\n";

// Writes bytes as a new output and commits.
bool WriteWhole(const fs::path& path, const std::string& bytes) {
  const auto output = CreateOutputFile(Native(path), {});
  return output && output->Write(bytes) && output->Commit();
}

TEST(OutputFile, WritesSpreadOverTheReadAppearOnlyAtTheCommit) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  for (const bool replaces : {false, true}) {
    if (replaces) WriteBytes(path, Earlier);
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += Sentence;
    const auto output = CreateOutputFile(Native(path), {});
    ASSERT_TRUE(output);
    for (std::size_t at = 0; at < bytes.size(); at += 65536) {
      ASSERT_TRUE(output->Write(std::string_view(bytes).substr(at, 65536)));
      if (replaces)
        EXPECT_EQ(ReadBytes(path), Earlier) << "the earlier output stays until the commit";
      else
        EXPECT_FALSE(fs::exists(path)) << "the output appears only at the commit";
    }
    ASSERT_TRUE(output->Commit());
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Listing(folder.Path()).size(), 1u) << "no temporary is left";
    fs::remove(path);
  }
}

TEST(OutputFile, AnOutputNotCommittedLeavesNothing) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  for (const bool replaces : {false, true}) {
    if (replaces) WriteBytes(path, Earlier);
    const TListing before = Listing(folder.Path());
    {
      const auto output = CreateOutputFile(Native(path), {});
      ASSERT_TRUE(output);
      EXPECT_TRUE(output->Write(Sentence));
    }
    EXPECT_EQ(Listing(folder.Path()), before) << (replaces ? "an earlier output stays" : "no file appears");
  }
}

// Flushes through the seam: each says whether the output's path held the new
// bytes when it came, and the one numbered FailingFlush fails.
std::vector<bool> FlushesAfterNaming;
fs::path FlushedOutput;
std::size_t FailingFlush = 0;

const TOutputCalls RecordedFlushes = [] {
  TOutputCalls calls = SystemOutputCalls;
  calls.Flush = [](TFileHandle file) {
    std::error_code missing;
    FlushesAfterNaming.push_back(fs::exists(FlushedOutput, missing) && ReadBytes(FlushedOutput) == Sentence);
    return FlushesAfterNaming.size() != FailingFlush && SystemOutputCalls.Flush(file);
  };
  return calls;
}();

// With SyncOutputs the new output reaches the disk before it gets its name,
// and whatever flush fails, the output's name stays free; without it a new
// output waits for no flush.
TEST(OutputFile, SyncOutputsFlushesANewOutputBeforeItsNameAndFailsItWhole) {
  const TTempFolder folder;
  FlushedOutput = folder / "out.nmea";
  const auto commit = [&](bool sync, std::size_t failing) {
    SyncOutputs = sync;
    FailingFlush = failing;
    FlushesAfterNaming.clear();
    const auto output = CreateOutputFile(Native(FlushedOutput), {}, RecordedFlushes);
    const bool committed = output && output->Write(Sentence) && output->Commit();
    SyncOutputs = false;
    return committed;
  };
  ASSERT_TRUE(commit(false, 0));
  EXPECT_TRUE(FlushesAfterNaming.empty());
  fs::remove(FlushedOutput);

  ASSERT_TRUE(commit(true, 0));
  ASSERT_FALSE(FlushesAfterNaming.empty());
  EXPECT_FALSE(FlushesAfterNaming.front()) << "the bytes are flushed before the output has its name";
  const std::size_t flushes = FlushesAfterNaming.size();
  fs::remove(FlushedOutput);

  for (std::size_t failing = 1; failing <= flushes; ++failing) {
    EXPECT_FALSE(commit(true, failing)) << "flush " << failing;
    EXPECT_EQ(Listing(folder.Path()), TListing{}) << "flush " << failing << ": no output, no temporary";
  }
}

// A temporary name of the output, and a file there held open as the run
// that made it holds it while it goes on.
#ifdef _WIN32

fs::path TemporaryPath(const fs::path& output, int attempt) {
  NativeString name = output.filename().native();
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return output.parent_path() / (L"~vantrel-" + TemporaryKey(name) + L"-" + std::to_wstring(attempt) + L".tmp");
}

std::shared_ptr<void> HoldAsARun(const fs::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path.string());
  return std::shared_ptr<void>(file, CloseHandle);
}

#else

fs::path TemporaryPath(const fs::path& output, int attempt) {
  return output.parent_path() /
         (".vantrel-" + TemporaryKey(output.filename().native()) + "-" + std::to_string(attempt));
}

std::shared_ptr<void> HoldAsARun(const fs::path& path) {
  const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (file < 0 || flock(file, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot hold " + path.string());
  return std::shared_ptr<void>(nullptr, [file](void*) { close(file); });
}

#endif

// A killed run leaves a temporary under one of the output's temporary names;
// the next run of the same output removes it, and passes over those of a run
// that goes on meanwhile.
TEST(OutputFile, TheNextRunRemovesTheTemporariesThatKilledRunsLeft) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  for (const bool replaces : {false, true}) {
    if (replaces) WriteBytes(path, Earlier);
    for (int attempt = 0; attempt < 3; ++attempt) WriteBytes(TemporaryPath(path, attempt), "a run's temporary");
    const auto goingOn = HoldAsARun(TemporaryPath(path, 1));
    ASSERT_TRUE(WriteWhole(path, Sentence)) << (replaces ? "replacing" : "new");
    std::set<fs::path> names;
    for (const auto& [name, bytes] : Listing(folder.Path())) names.insert(name);
    EXPECT_EQ(names, (std::set<fs::path>{"out.nmea", TemporaryPath(path, 1).filename()}))
        << (replaces ? "replacing" : "new");
    EXPECT_EQ(ReadBytes(path), Sentence);
  }
}

// The temporary's name is short, so that it fits wherever the output's does.
TEST(OutputFile, TheLongestNamesAreWritten) {
  const TTempFolder folder;
#ifdef _WIN32
  // 259 characters in all: a name as long as the folder leaves, and a short
  // name at the end of deep folders, whose temporary needs the \\?\ form.
  const fs::path deep = folder / std::string(120, 'd') / std::string(120 - Native(folder.Path()).size(), 'e');
  fs::create_directories(deep);
  const fs::path paths[] = {folder / std::string(258 - Native(folder.Path()).size(), 'a'),
                            deep / std::string(258 - Native(deep).size(), 'b')};
  for (const fs::path& path : paths) ASSERT_EQ(Native(path).size(), 259u);
#else
  // A name of 242 bytes, 13 below the file system's limit.
  const fs::path paths[] = {folder / (std::string(235, 'a') + "_T.nmea")};
#endif
  for (const fs::path& path : paths) {
    const TListing before = Listing(folder.Path());
    EXPECT_TRUE(WriteWhole(path, Sentence)) << path;
    EXPECT_EQ(ReadBytes(path), Sentence);
    EXPECT_TRUE(WriteWhole(path, Sentence + Sentence)) << "replaced: " << path;
    EXPECT_EQ(ReadBytes(path), Sentence + Sentence);
    EXPECT_EQ(Listing(folder.Path()).size(), before.size() + 1) << "no temporary is left";
  }
}

TEST(OutputFile, AnOutputWithOtherHardLinksIsWrittenForAllOfThem) {
  const TTempFolder folder;
  fs::create_directory(folder / "other");
  WriteBytes(folder / "out.nmea", Earlier);
  fs::create_hard_link(folder / "out.nmea", folder / "other" / "linked.nmea");
  ASSERT_TRUE(WriteWhole(folder / "out.nmea", Sentence));
  const TListing expected = {
      {"other", "<folder>"}, {fs::path("other") / "linked.nmea", Sentence}, {"out.nmea", Sentence}};
  EXPECT_EQ(Listing(folder.Path()), expected);
}

// The seam's calls, of which the one counted down to fails: as a disk that
// fails a write, a read or a flush, or cannot grow a file, fails it. The
// calls on the earlier output are recorded, each with the size it asks for.
long CallsUntilFailure = 0;
bool FailedGrowthExtends = false;  // as on a disk that fills during the growth
fs::path RecordedEarlier;
std::vector<std::string> EarlierCalls;

bool Failing() { return CallsUntilFailure > 0 && --CallsUntilFailure == 0; }

void Record(TFileHandle file, const std::string& call) {
  if (IsSameFile(Native(RecordedEarlier), file)) EarlierCalls.push_back(call);
}

const TOutputCalls FailingCalls = [] {
  TOutputCalls calls = SystemOutputCalls;
  calls.Read = [](TFileHandle file, char* buffer, std::size_t size, std::size_t& count) {
    Record(file, "read");
    return !Failing() && SystemOutputCalls.Read(file, buffer, size, count);
  };
  calls.Write = [](TFileHandle file, const char* bytes, std::size_t size) {
    Record(file, "write");
    return !Failing() && SystemOutputCalls.Write(file, bytes, size);
  };
  calls.Rewind = [](TFileHandle file) {
    Record(file, "rewind");
    return !Failing() && SystemOutputCalls.Rewind(file);
  };
  calls.Size = [](TFileHandle file, std::int64_t& size) {
    Record(file, "size");
    return !Failing() && SystemOutputCalls.Size(file, size);
  };
  calls.Resize = [](TFileHandle file, std::int64_t size) {
    Record(file, "resize " + std::to_string(size));
    if (!Failing()) return SystemOutputCalls.Resize(file, size);
    std::int64_t before = 0;
    if (FailedGrowthExtends && SystemOutputCalls.Size(file, before) && size > before)
      SystemOutputCalls.Resize(file, before + (size - before) / 2);
    return false;
  };
  calls.Flush = [](TFileHandle file) {
    Record(file, "flush");
    return !Failing() && SystemOutputCalls.Flush(file);
  };
  return calls;
}();

// Bytes of the given length that no other case shares: a kept copy put back
// in the wrong place shows.
std::string Pattern(std::size_t length, char first) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(first + i % 23 + i / 4099 % 7);
  return bytes;
}

struct TInPlaceCase {
  const char* Legend;
  std::size_t EarlierSize;
  std::size_t NewSize;
  bool FailedGrowthExtends = false;
};

void PrintTo(const TInPlaceCase& c, std::ostream* out) { *out << c.Legend; }

// Sizes beside the copy's 1 MiB buffer, so that each copy takes several rounds.
const TInPlaceCase InPlaceCases[] = {
    {"a larger new output", 300000, 2183798},
    {"a smaller new output", 2183798, 300000},
    {"one of the same size", 1100000, 1100000},
    {"a larger new output on a disk that fills during the growth", 300000, 2183798, true},
};

class CommitInPlace : public testing::TestWithParam<TInPlaceCase> {};

// An earlier output with a second hard link is written over in place; every
// call of that commit fails in turn, once, and the earlier output stays as it
// was, under both names, until a run in which no call fails. That run ends
// with the earlier output cut to the new size and flushed after its last
// write, so that a crash then finds the whole new output.
TEST_P(CommitInPlace, AFailingStepLeavesTheEarlierOutputByteForByte) {
  const TInPlaceCase& c = GetParam();
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  const std::string earlier = Pattern(c.EarlierSize, 'A');
  const std::string bytes = Pattern(c.NewSize, 'a');
  WriteBytes(path, earlier);
  fs::create_hard_link(path, folder / "linked.nmea");
  const TListing before = Listing(folder.Path());
  FailedGrowthExtends = c.FailedGrowthExtends;
  RecordedEarlier = path;
  bool committed = false;
  long failing = 1;
  for (; !committed && failing < 100; ++failing) {
    {
      const auto output = CreateOutputFile(Native(path), {}, FailingCalls);
      ASSERT_TRUE(output);
      ASSERT_TRUE(output->Write(bytes));
      CallsUntilFailure = failing;
      EarlierCalls.clear();
      committed = output->Commit();
      const bool failed = CallsUntilFailure == 0;
      CallsUntilFailure = 0;
      if (failed) {
        EXPECT_FALSE(committed) << "the commit saw its call " << failing << " fail";
      } else {
        EXPECT_TRUE(committed) << "no call failed";
      }
    }
    if (!committed) {
      EXPECT_EQ(Listing(folder.Path()), before) << "call " << failing << " failed";
    }
  }
  ASSERT_TRUE(committed);
  EXPECT_GT(failing, 10) << "the commit takes its calls through the seam";
  EXPECT_EQ(Listing(folder.Path()), (TListing{{"linked.nmea", bytes}, {"out.nmea", bytes}}));
  const auto lastWrite = std::find(EarlierCalls.rbegin(), EarlierCalls.rend(), "write").base();
  EXPECT_EQ(std::vector<std::string>(lastWrite, EarlierCalls.end()),
            (std::vector<std::string>{"resize " + std::to_string(c.NewSize), "flush"}))
      << "the calls on the earlier output after its last write";
}

INSTANTIATE_TEST_SUITE_P(Sizes, CommitInPlace, testing::ValuesIn(InPlaceCases));

// The commit's order with steps that record what they are asked: a file that
// appears between the look at the path and the rename is looked at again,
// as an earlier output, and never replaced unlooked at.
class TRecordedSteps final : public TOutputSteps {
public:
  explicit TRecordedSteps(std::vector<TFoundOutput> found) : FFound(std::move(found)) {}
  std::string Calls;

  TFoundOutput Examine() override {
    Calls += "examine ";
    const TFoundOutput found = FFound.front();
    if (FFound.size() > 1) FFound.erase(FFound.begin());
    return found;
  }
  TCreated CreateTemporaryBeside() override { return TCreated::Done; }
  bool CreateSystemTemporary() override { return true; }
  bool IsTemporaryBeside() const override { return true; }
  bool PlaceNew(bool& appeared) override {
    Calls += "place ";
    appeared = FFound.front() != TFoundOutput::Nothing;
    return !appeared;
  }
  bool Replace() override {
    Calls += "replace";
    return true;
  }
  bool WriteOver() override {
    Calls += "write over";
    return true;
  }

private:
  std::vector<TFoundOutput> FFound;  // what each look finds; the last stays
};

TEST(OutputCommit, AFileThatAppearsAtTheRenameIsExaminedAsAnEarlierOutput) {
  using enum TFoundOutput;
  const struct {
    std::vector<TFoundOutput> Found;
    bool Committed;
    std::string Calls;
  } cases[] = {
      {{Nothing}, true, "examine place "},
      {{Nothing, Refused}, false, "examine place examine "},
      {{Nothing, OneLink}, true, "examine place examine replace"},
      {{Nothing, SeveralLinks}, true, "examine place examine write over"},
  };
  for (const auto& c : cases) {
    TRecordedSteps steps(c.Found);
    EXPECT_EQ(CommitOutput(steps), c.Committed) << c.Calls;
    EXPECT_EQ(steps.Calls, c.Calls);
  }
}

#ifdef _WIN32

bool MakeReadOnly(const fs::path& path) { return SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); }

#else

// Read only for every user, root too: no write permission bit.
bool MakeReadOnly(const fs::path& path) { return chmod(path.c_str(), 0444) == 0; }

#endif

struct TAtCommitCase {
  const char* Legend;
  bool EarlierAtStart;
  // Changes what stands at the path during the run; false when it cannot.
  std::function<bool(const fs::path& output, const fs::path& input)> Change;
  bool Committed;
  bool NeedsPermissionBits = false;  // which root ignores
};

void PrintTo(const TAtCommitCase& c, std::ostream* out) { *out << c.Legend; }

const std::string Other = "another program's file\r\n";

const TAtCommitCase AtCommitCases[] = {
    {"a plain file appeared", false,
     [](const fs::path& output, const fs::path&) {
       WriteBytes(output, Other);
       return true;
     },
     true},
    {"a read-only file appeared", false,
     [](const fs::path& output, const fs::path&) {
       WriteBytes(output, Other);
       return MakeReadOnly(output);
     },
     false, true},
    {"a folder appeared", false, [](const fs::path& output, const fs::path&) { return fs::create_directory(output); },
     false},
    {"the input appeared under the output's name", false,
     [](const fs::path& output, const fs::path& input) {
       fs::create_hard_link(input, output);
       return true;
     },
     false},
    {"a file with another hard link appeared", false,
     [](const fs::path& output, const fs::path&) {
       WriteBytes(output, Other);
       fs::create_hard_link(output, output.parent_path() / "linked.nmea");
       return true;
     },
     true},
    {"the earlier output became read only", true,
     [](const fs::path& output, const fs::path&) { return MakeReadOnly(output); }, false, true},
    {"the earlier output went", true, [](const fs::path& output, const fs::path&) { return fs::remove(output); }, true},
};

class AtTheCommit : public testing::TestWithParam<TAtCommitCase> {};

// Whatever stands at the output path at the commit meets the checks of an
// earlier output found at the start: what may be replaced is (a file with
// other hard links written over, so that they see it), what may not stays
// as it was.
TEST_P(AtTheCommit, WhatStandsAtThePathIsCheckedAsAnEarlierOutput) {
  const TAtCommitCase& c = GetParam();
  if (c.NeedsPermissionBits && RunCaseAsUnprivilegedUser()) return;
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  const fs::path inputPath = folder / "in.nmea";
  WriteBytes(inputPath, Sentence);
  if (c.EarlierAtStart) WriteBytes(path, Earlier);
  std::uint64_t size = 0;
  auto input = OpenFileForReading(Native(inputPath), size);
  ASSERT_TRUE(input);
  {
    const auto output = CreateOutputFile(Native(path), *input);
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->Write(Sentence + Sentence));
    if (!c.Change(path, inputPath)) {
      CloseFile(*input);
      FAIL() << "this user writes read-only files, so the case shows nothing";
    }
    const TListing changed = Listing(folder.Path());
    EXPECT_EQ(output->Commit(), c.Committed);
    if (!c.Committed) {
      EXPECT_EQ(Listing(folder.Path()), changed) << "left as it was";
    }
  }
  CloseFile(*input);
  if (c.Committed) {
    EXPECT_EQ(ReadBytes(path), Sentence + Sentence);
    for (const auto& [name, bytes] : Listing(folder.Path()))
      EXPECT_TRUE(name == "in.nmea" || bytes == Sentence + Sentence) << name << " holds the new output";
  }
  EXPECT_EQ(ReadBytes(inputPath), Sentence);
#ifdef _WIN32
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, AtTheCommit, testing::ValuesIn(AtCommitCases));

#ifdef _WIN32

bool IsWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// ReplaceFileW keeps the earlier output's attributes and security on
// Windows; Wine 8's renames the new file over it and keeps neither.
TEST(OutputFile, AReplacedOutputKeepsItsAttributes) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  WriteBytes(path, Earlier);
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(WriteWhole(path, Sentence));
  EXPECT_EQ(ReadBytes(path), Sentence);
  EXPECT_EQ(Listing(folder.Path()).size(), 1u) << "no temporary is left";
  if (IsWine()) GTEST_SKIP() << "Wine's ReplaceFileW keeps no attribute of the replaced file";
  EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A viewer or sync client that opens the earlier output sharing only reading
// is not turned away while the run writes beside it.
TEST(OutputFile, AnEarlierOutputIsFreeForReadersThatShareOnlyReadingDuringTheRun) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  WriteBytes(path, Earlier);
  const auto output = CreateOutputFile(Native(path), {});
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->Write(Sentence));
  const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  ASSERT_TRUE(output->Commit());
  EXPECT_EQ(ReadBytes(path), Sentence);
}

// ReplaceFileW made to fail as Windows makes it fail, which Wine's never
// does: a scanner or indexer that holds the just-closed temporary (5, 32,
// 33), a replaced file that could not be deleted (1175), a replacement that
// could not be renamed (1176, both keep their names) or moved (1177, the
// earlier output already under the backup's name), an earlier output gone.
struct TReplaceFailure {
  const char* Legend;
  DWORD Error;
  int Times;  // failures before the system's ReplaceFileW serves
  bool Committed;
  int Waits;  // before the attempts after the first; -1: about two seconds of them
};

void PrintTo(const TReplaceFailure& c, std::ostream* out) { *out << c.Legend; }

DWORD ReplaceError = 0;
int ReplaceFailuresLeft = 0;
std::vector<unsigned long> Waits;

const TOutputCalls FailingReplace = [] {
  TOutputCalls calls = SystemOutputCalls;
  calls.Replace = [](const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
    if (ReplaceFailuresLeft == 0) return SystemOutputCalls.Replace(replaced, replacement, backup);
    --ReplaceFailuresLeft;
    if (ReplaceError == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) MoveFileW(replaced, backup);
    if (ReplaceError == ERROR_FILE_NOT_FOUND) DeleteFileW(replaced);
    SetLastError(ReplaceError);
    return false;
  };
  calls.Wait = [](unsigned long milliseconds) { Waits.push_back(milliseconds); };
  return calls;
}();

const TReplaceFailure ReplaceFailures[] = {
    {"access denied for a moment", ERROR_ACCESS_DENIED, 3, true, 3},
    {"a sharing violation for a moment", ERROR_SHARING_VIOLATION, 5, true, 5},
    {"a lock violation for a moment", ERROR_LOCK_VIOLATION, 1, true, 1},
    {"the replaced file could not be deleted for a moment", ERROR_UNABLE_TO_REMOVE_REPLACED, 2, true, 2},
    {"a sharing violation that lasts", ERROR_SHARING_VIOLATION, 1000, false, -1},
    {"the replacement could not be renamed", ERROR_UNABLE_TO_MOVE_REPLACEMENT, 1, true, 0},
    {"the replacement could not be moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 1, false, 0},
    {"the earlier output is gone", ERROR_FILE_NOT_FOUND, 1, true, 0},
    {"an error that no retry helps", ERROR_INVALID_PARAMETER, 1, false, 0},
};

class FailingReplaceFile : public testing::TestWithParam<TReplaceFailure> {};

TEST_P(FailingReplaceFile, IsRetriedOrFallsBackOrLeavesTheEarlierOutputUnderItsName) {
  const TReplaceFailure& c = GetParam();
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  WriteBytes(path, Earlier);
  ReplaceError = c.Error;
  ReplaceFailuresLeft = c.Times;
  Waits.clear();
  {
    const auto output = CreateOutputFile(Native(path), {}, FailingReplace);
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->Write(Sentence));
    EXPECT_EQ(output->Commit(), c.Committed);
  }
  ReplaceFailuresLeft = 0;
  EXPECT_EQ(Listing(folder.Path()), (TListing{{"out.nmea", c.Committed ? Sentence : Earlier}}))
      << "no temporary or backup is left";
  for (std::size_t i = 1; i < Waits.size(); ++i) EXPECT_GE(Waits[i], Waits[i - 1]) << "the waits grow";
  if (c.Waits >= 0) {
    EXPECT_EQ(Waits.size(), static_cast<std::size_t>(c.Waits));
  } else {
    const unsigned long waited = std::accumulate(Waits.begin(), Waits.end(), 0ul);
    EXPECT_GE(waited, 1900ul);
    EXPECT_LE(waited, 2600ul);
    EXPECT_LT(Waits.front(), Waits.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Errors, FailingReplaceFile, testing::ValuesIn(ReplaceFailures));

#else

TEST(OutputFile, AReplacedOutputKeepsItsPermissionsAndOwner) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  WriteBytes(path, Earlier);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Only root may give a file away; anyone else keeps owner and group.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  struct stat before, after;
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_TRUE(WriteWhole(path, Sentence));
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadBytes(path), Sentence);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced whole, not written over";
}

// It could not be copied to be put back, so it is refused at the start, not
// at the commit.
TEST(OutputFile, AWriteOnlyEarlierOutputWithOtherLinksIsNotWrittenOver) {
  if (RunCaseAsUnprivilegedUser()) return;
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  WriteBytes(path, Earlier);
  fs::create_hard_link(path, folder / "linked.nmea");
  fs::permissions(path, fs::perms::owner_write);
  const bool readable = access(path.c_str(), R_OK) == 0;
  const bool refused = !CreateOutputFile(Native(path), {});
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(readable) << "this user reads write-only files, so the case shows nothing";
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadBytes(path), Earlier);
}

TEST(OutputFile, WhatIsNoPlainFileIsNotReplaced) {
  const TTempFolder folder;
  fs::create_symlink(folder / "loop", folder / "loop");
  fs::create_symlink("/dev/null", folder / "device.nmea");
  for (const char* name : {"loop", "device.nmea"}) EXPECT_FALSE(CreateOutputFile(Native(folder / name), {})) << name;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

#endif

// An overwrite in place would reach the link's target: so does a replace.
TEST(OutputFile, ASymbolicLinkStaysALinkAndItsTargetGetsTheOutput) {
  const TTempFolder folder;
  fs::create_directories(folder / "logs" / "kept");
  const fs::path link = folder / "logs" / "out.nmea";
#ifdef _WIN32
  const bool targetCases[] = {true};  // a dangling link is replaced on Windows
#else
  const bool targetCases[] = {true, false};
#endif
  for (const bool targetExists : targetCases) {
    fs::remove(folder / "logs" / "kept" / "target.nmea");
    if (targetExists) WriteBytes(folder / "logs" / "kept" / "target.nmea", Earlier);
    fs::remove(link);
    std::error_code refused;
    fs::create_symlink(fs::path("kept") / "target.nmea", link, refused);
    // Windows lets only privileged users and developer mode make links.
    if (refused) GTEST_SKIP() << "no symbolic link: " << refused.message();
    ASSERT_TRUE(WriteWhole(link, Sentence)) << "target exists: " << targetExists;
    EXPECT_EQ(ReadBytes(folder / "logs" / "kept" / "target.nmea"), Sentence) << "target exists: " << targetExists;
    EXPECT_EQ(ReadBytes(link), Sentence);
    EXPECT_EQ(Listing(folder.Path()).size(), 4u) << "no temporary is left";
  }
}

// A run killed while it writes (power cut aside) leaves the folder as it
// was: the temporary has no name (Linux) or is marked for deletion (Windows).
#ifdef _WIN32

constexpr wchar_t KilledOutputVariable[] = L"VANTREL_KILLED_OUTPUT";

// The child's side: started again by the test with the variable set, it
// writes an output, says so on its standard output, and waits to be killed.
const bool ChildWaitsToBeKilled = [] {
  std::vector<wchar_t> path(32768);
  if (!GetEnvironmentVariableW(KilledOutputVariable, path.data(), static_cast<DWORD>(path.size()))) return false;
  const auto output = CreateOutputFile(path.data(), {});
  const bool written = output && output->Write(std::string(1 << 20, 'x'));
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), written ? "w" : "f", 1, &done, nullptr);
  Sleep(INFINITE);
  return true;
}();

// Starts this program writing path and kills it once the bytes are written.
void KillWhileWriting(const fs::path& path) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE reader, writer;
  if (!CreatePipe(&reader, &writer, &inherited, 0)) throw std::runtime_error("no pipe");
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  std::vector<wchar_t> program(32768);
  GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  std::wstring commandLine = L"\"" + std::wstring(program.data()) + L"\" --gtest_list_tests";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  SetEnvironmentVariableW(KilledOutputVariable, path.c_str());
  const bool started =
      CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableW(KilledOutputVariable, nullptr);
  CloseHandle(writer);
  char answer = 0;
  DWORD count = 0;
  const bool answered = started && ReadFile(reader, &answer, 1, &count, nullptr) && count == 1;
  CloseHandle(reader);
  if (!started) throw std::runtime_error("the child did not start");
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (!answered || answer != 'w') throw std::runtime_error("the child wrote no output");
}

#else

void KillWhileWriting(const fs::path& path) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child == 0) {
    const auto output = CreateOutputFile(Native(path), {});
    const bool written = output && output->Write(std::string(1 << 20, 'x'));
    if (write(ready[1], written ? "w" : "f", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 0;
  const bool answered = child > 0 && read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  if (child < 0) throw std::runtime_error("no child");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (!answered || answer != 'w') throw std::runtime_error("the child wrote no output");
}

#endif

TEST(OutputFile, ARunKilledWhileItWritesLeavesTheFolderAsItWas) {
  const TTempFolder folder;
  const fs::path path = folder / "out.nmea";
  for (const bool replaces : {false, true}) {
    if (replaces) WriteBytes(path, Earlier);
    const TListing before = Listing(folder.Path());
    KillWhileWriting(path);
    EXPECT_EQ(Listing(folder.Path()), before) << (replaces ? "an earlier output stays" : "no file appears");
  }
}

}  // namespace
