#include "system/PipeReader.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One read of the worker: its bytes, or the system's error code.
struct TScriptedRead {
  std::string Bytes;
  unsigned long ErrorCode = 0;
};

struct TPipeReaderCase {
  const char* Legend;
  bool RealPipe;  // else a handle that is no pipe, as a socket or a Unix pipe under Wine
  std::vector<TScriptedRead> Reads;
  std::string Expected;
  TReadResult Last;
};

std::ostream& operator<<(std::ostream& out, const TPipeReaderCase& testCase) { return out << testCase.Legend; }

class PipeReader : public testing::TestWithParam<TPipeReaderCase> {};

// The reads the worker makes come from the script, as a write of nothing
// into a pipe would give on Windows; Wine does not pass such a write on.
TEST_P(PipeReader, ReadsOnAfterAReadOfNothingUntilItsEnd) {
  const auto& testCase = GetParam();
  std::mutex scriptMutex;
  std::size_t next = 0;
  TPipeReader reader([&](void*, void* buffer, unsigned long capacity, unsigned long& count) -> unsigned long {
    const std::lock_guard lock(scriptMutex);
    if (next == testCase.Reads.size()) return ERROR_BROKEN_PIPE;
    const TScriptedRead& read = testCase.Reads[next++];
    count = static_cast<unsigned long>(std::min<std::size_t>(read.Bytes.size(), capacity));
    std::memcpy(buffer, read.Bytes.data(), count);
    return read.ErrorCode;
  });
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (testCase.RealPipe) {
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  }

  std::string received;
  TReadResult result = TReadResult::Waiting;
  unsigned long errorCode = 0;
  // Each scripted read is in within a few waits; a reader that no longer
  // reads answers Waiting every time.
  for (int attempt = 0; attempt < 200 && (result == TReadResult::Delivered || result == TReadResult::Waiting);
       ++attempt) {
    char buffer[16];
    std::size_t delivered = 0;
    result = reader.Read(readEnd, buffer, sizeof buffer, delivered, errorCode);
    if (result == TReadResult::Delivered) received.append(buffer, delivered);
  }
  reader.Stop();
  EXPECT_EQ(received, testCase.Expected);
  EXPECT_EQ(result, testCase.Last);
  if (testCase.Last == TReadResult::Failed) {
    EXPECT_EQ(errorCode, static_cast<unsigned long>(ERROR_ACCESS_DENIED));
  }
  if (testCase.RealPipe) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, PipeReader,
    testing::ValuesIn(std::vector<TPipeReaderCase>{
        {"a read of nothing from a pipe is no end",
         true,
         {{"$GP"}, {""}, {"RMC"}, {"", ERROR_BROKEN_PIPE}},
         "$GPRMC",
         TReadResult::Ended},
        {"reads of nothing in a row", true, {{""}, {""}, {"$GP"}}, "$GP", TReadResult::Ended},
        {"a read of nothing from what is no pipe is its end",
         false,
         {{"$GP"}, {""}, {"RMC"}},
         "$GP",
         TReadResult::Ended},
        {"a failed read fails", true, {{"$GP"}, {"", ERROR_ACCESS_DENIED}, {"RMC"}}, "$GP", TReadResult::Failed},
    }));

}  // namespace
