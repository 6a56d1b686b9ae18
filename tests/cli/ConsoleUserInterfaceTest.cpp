#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BatchSettings.h"
#include "ConsoleUserInterface.h"
#include "ConvertFiles.h"
#include "RecordingConsoleStream.h"
#include "TestFiles.h"

namespace {

// A redraw waits this long after the last one.
constexpr auto PastProgressInterval = std::chrono::milliseconds(120);

// Draws a long line, then a shorter one, then prints a report line and the
// final status, and returns what the status stream received.
NativeString ProgressBytes(bool takesEscapes) {
  TRecordingConsoleStream report(true, takesEscapes);
  TRecordingConsoleStream status(true, takesEscapes);
  const std::atomic<bool> interrupted{false};
  TConsoleUserInterface console(report, status, interrupted);
  console.SetStatusText(NATIVE(" résumé.nmea  Open"));
  std::this_thread::sleep_for(PastProgressInterval);
  console.SetStatusText(NATIVE(" a  Open"));
  console.AppendReportLine(NATIVE("File open: a\r\n"));
  console.SetStatusText(NATIVE(" Made: 1 file"));
  console.Finish();
  EXPECT_EQ(report.Text, NATIVE("File open: a\n\n"));
  return status.Text;
}

TEST(ConsoleUserInterface, WithoutEscapesTheProgressLineIsCoveredWithBlanks) {
  // Blanks over the 18 characters of the longer line (é counts once), over
  // the 8 of the shorter one before the report line, then the final status.
  EXPECT_EQ(ProgressBytes(false), NativeString(NATIVE("\r résumé.nmea  Open\r")) + NativeString(18, NATIVE(' ')) +
                                      NATIVE("\r a  Open\r        \r Made: 1 file\n"));
}

TEST(ConsoleUserInterface, WithEscapesEachDrawErasesTheLine) {
  EXPECT_EQ(ProgressBytes(true), NATIVE("\r\033[K résumé.nmea  Open\r\033[K a  Open\r\033[K Made: 1 file\n"));
}

TEST(ConsoleUserInterface, WithoutAPersonWatchingOnlyTheFinalStatusIsPrinted) {
  TRecordingConsoleStream report(false, true);
  TRecordingConsoleStream status(false, true);
  const std::atomic<bool> interrupted{false};
  TConsoleUserInterface console(report, status, interrupted);
  console.SetStatusText(NATIVE(" a  Open"));
  console.SetStatusText(NATIVE(" Made: 1 file"));
  console.Finish();
  EXPECT_EQ(status.Text, NATIVE(" Made: 1 file\n"));
}

// The reason stands behind the path, before the line's own end, as " (...)"
// that a script can cut off; none is added where none is known. Code 2 is a
// missing file on both systems.
TEST(ConsoleUserInterface, AFailureLineCarriesTheSystemsReasonBehindItsPath) {
  TRecordingConsoleStream report(false, true);
  TRecordingConsoleStream status(false, true);
  const std::atomic<bool> interrupted{false};
  TConsoleUserInterface console(report, status, interrupted);
  console.AppendFailureLine(NATIVE("* File write error: b\r\n"), 0);
  EXPECT_EQ(report.Text, NATIVE("* File write error: b\n\n"));
  report.Text.clear();
  console.AppendFailureLine(NATIVE("* Can not open: a\r\n"), 2);
  const NativeString head = NATIVE("* Can not open: a ("), tail = NATIVE(")\n\n");
  ASSERT_GT(report.Text.size(), head.size() + tail.size() + 1) << "no reason";
  EXPECT_EQ(report.Text.substr(0, head.size()), head);
  EXPECT_EQ(report.Text.substr(report.Text.size() - tail.size()), tail);
  const NativeString reason = report.Text.substr(head.size(), report.Text.size() - head.size() - tail.size());
#ifdef _WIN32
  // Windows' message loses its full stop and its line break.
  EXPECT_EQ(reason.find_first_of(NATIVE("\r\n")), NativeString::npos) << reason;
  EXPECT_NE(reason.back(), NATIVE('.')) << reason;
#else
  EXPECT_EQ(reason, "No such file or directory");
#endif
}

// The batch clears the abort flag at its start; an interrupt that came
// before must stop it all the same.
TEST(ConsoleUserInterface, AnInterruptBeforeTheBatchAbortsItBeforeAnySentenceIsRead) {
  TTempFolder folder;
  WriteBytes(folder / "a.nmea", "$GPGGA,1*4B\r\n");
  Postfix = NATIVE("_T");
  TRecordingConsoleStream report(false, true);
  TRecordingConsoleStream status(false, true);
  const std::atomic<bool> interrupted{true};
  TConsoleUserInterface console(report, status, interrupted);
  const TBatchResult result = ConvertFiles(console, std::vector<NativeString>{Native(folder / "a.nmea")});
  console.Finish();
  AbortRequested = false;
  EXPECT_TRUE(result.Aborted);
  EXPECT_FALSE(std::filesystem::exists(folder / "a_T.nmea"));
  EXPECT_EQ(result.Succeeded, 0);
  EXPECT_EQ(status.Text, NATIVE("*** Aborted by user ***\n"));
}

}  // namespace
