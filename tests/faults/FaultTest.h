#pragma once
// What every fault must leave behind, and the platform's ways of making
// faults for real: held files, broken reads, folders prepared by CTest.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "RecordingUserInterface.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

inline const std::string Gga = "$GPGGA,1*4B";
inline const std::string Rmc = "$GNRMC,X*21";
inline const std::string Bds = "$BDGSV,1,1*44";

// One 4096-byte block that holds the sentence and then a line of filler.
std::string Block(const std::string& sentence);

// Whatever a case keeps open while it runs (a handle another program holds).
using THold = std::shared_ptr<void>;

// Every name in a folder with its bytes ("<folder>", "<fifo>" for those).
using TSnapshot = std::map<NativeString, std::string>;
TSnapshot Snapshot(const fs::path& folder);

// A folder that CTest prepared, its Unix path in the environment variable;
// nothing when the variable is not set.
std::optional<fs::path> PreparedFolder(const char* variable);

// Makes the next block read of the open input fail as a device error would:
// the input's descriptor (handle) is swapped for one of a folder, whose read
// the system refuses.
void BreakInput(const fs::path& folder);

// Whether the system still knows the descriptor (handle).
bool IsHandleOpen(std::intptr_t handle);

#ifdef _WIN32
// Opens path as another program would and keeps it open while held.
THold HoldFile(const fs::path& path, unsigned long access, unsigned long share);
#endif

struct TFault {
  NativeString Line;                           // the report line after "File open: ", or alone
  NativeString Status;                         // the status text afterwards
  bool Opened = true;                          // whether the input opened at all
  std::function<THold()> Hold = nullptr;       // kept while the input is converted
  std::function<void()> DuringRead = nullptr;  // at the first yield after a sentence
  bool HitsEveryEntry = false;                 // a fault of the postfix meets the next entry too
};

class FaultTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Converts input alone, then in a batch ahead of a good entry. The fault is
  // reported, the input is closed, the batch goes on with the next entry
  // (which converts unless the fault hits every entry), and the input's
  // folder keeps every byte and gains no file (no partial output, no
  // temporary).
  void ExpectFailure(const fs::path& input, const TFault& fault);

  TTempFolder Folder;
  fs::path Next = Folder / "next" / "next.nmea";
};

inline const NativeString LineEnd = NATIVE("\r\n");
