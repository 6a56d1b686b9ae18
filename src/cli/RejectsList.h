#pragma once
// The list of the lines that were not kept (--rejects): a line per examined
// line, its line number, offset, reason and candidate separated by tabs (a
// candidate holds printable bytes only, so never a tab); for a wrong
// checksum the one written and the one computed, which tells a flipped bit
// from a wrong baud rate, and the one over the raw bytes where they give
// another; and where the line's bytes in the input were others than its
// candidate's, those bytes ("raw ..."), or for a cut line the first 64 of
// them ("first 64 bytes ..."), the bytes that are not printable and "\" as
// \xNN and \\. A kept sentence that lost bytes is listed as "repaired",
// with its raw bytes, so that a filter on the reasons leaves it out. Each
// input's lines follow a line "# " and its name. Written as bytes, the names
// in UTF-8; into a console as its text.

#include <cstdio>
#include <string>

#include "ConsoleStream.h"
#include "scan/LogAccount.h"
#include "system/NativeText.h"
#include "system/SystemError.h"

// "17\t1304\twrong_checksum\t$GPGGA,...*6E\twritten 6E, computed 6A"
std::string RejectLine(const TRejectedLine& line);
// "18\t1380\trepaired\t$GPGGA,*7A\traw $GPGGA,\x00\x85\xFF*7A"
std::string RepairedLine(const TRepairedLine& line);

class TRejectsList final : public TRejectSink {
public:
  // Writes into file, which stays its opener's.
  explicit TRejectsList(std::FILE* file) : FFile(file) {}
  // Writes into a console through its own text output, as the report goes,
  // so that the names show whatever the console's code page.
  explicit TRejectsList(TConsoleStream& console) : FConsole(&console) {}
  TRejectsList(const TRejectsList&) = delete;
  TRejectsList& operator=(const TRejectsList&) = delete;

  void BeginInput(NativeStringView name);
  void Take(const TRejectedLine& line) override;
  void TakeRepaired(const TRepairedLine& line) override;
  // Writes what is gathered; false once a write has failed.
  bool Flush();
  // The system's reason for the first failed write.
  TSystemError FailureReason() const { return FFailureReason; }

private:
  void NoteFailure();

  void Write(std::string_view text);

  std::FILE* FFile = nullptr;
  TConsoleStream* FConsole = nullptr;
  std::string FGathered;
  bool FFailed = false;
  TSystemError FFailureReason = 0;
};
