// The output seam alone: what a committed, an abandoned and a killed output
// leave in the folder, and what a replaced output keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "OutputFile.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

using TListing = std::map<fs::path, std::string>;

// Every file below folder with its bytes, links followed.
TListing Listing(const fs::path& folder) {
  TListing listing;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    listing[entry.path().lexically_relative(folder)] = entry.is_directory() ? "<folder>" : ReadBytes(entry.path());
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
  const bool started = CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &child);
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
