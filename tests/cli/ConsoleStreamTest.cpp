// Windows only: which writer a standard stream gets, through the console seam.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "ConsoleStream.h"
#include "RejectsList.h"

namespace {

struct TFakeConsole {
  bool IsConsole = true;
  bool AcceptsEscapes = true;
  DWORD Mode = ENABLE_PROCESSED_OUTPUT;
  UINT OutputCodePage = 0;  // no console
  std::wstring Written;
};
TFakeConsole Fake;

BOOL WINAPI FakeGetMode(HANDLE, LPDWORD mode) {
  *mode = Fake.Mode;
  return Fake.IsConsole;
}
BOOL WINAPI FakeSetMode(HANDLE, DWORD mode) {
  if (!Fake.AcceptsEscapes && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return FALSE;
  Fake.Mode = mode;
  return TRUE;
}
BOOL WINAPI FakeWrite(HANDLE, const VOID* text, DWORD count, LPDWORD written, LPVOID) {
  Fake.Written.append(static_cast<const wchar_t*>(text), count);
  *written = count;
  return TRUE;
}
UINT WINAPI FakeOutputCodePage() { return Fake.OutputCodePage; }
const TConsoleApi FakeApi{FakeGetMode, FakeSetMode, FakeWrite, FakeOutputCodePage};

const std::wstring Text = L"File open: C:\\航跡\\résumé 🛰.nmea";

class ConsoleStreamTest : public testing::Test {
protected:
  void SetUp() override { Fake = TFakeConsole(); }
  void TearDown() override { std::fclose(File); }

  // The bytes that went to the stream's file.
  std::string FileBytes() {
    std::fflush(File);
    std::rewind(File);
    std::string bytes;
    for (int c; (c = std::fgetc(File)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
  }

  std::FILE* File = std::tmpfile();
};

TEST_F(ConsoleStreamTest, AConsoleGetsUtf16ThroughWriteConsoleW) {
  {
    const auto stream = OpenConsoleStream(File, FakeApi);
    stream->Write(Text);
    EXPECT_TRUE(stream->IsInteractive());
    EXPECT_TRUE(stream->TakesEscapes());
    EXPECT_NE(Fake.Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
  }
  EXPECT_EQ(Fake.Written, Text);
  EXPECT_EQ(FileBytes(), "");
  EXPECT_EQ(Fake.Mode, DWORD{ENABLE_PROCESSED_OUTPUT}) << "the console's mode is given back";
}

// --rejects - in a console: its names as the console shows the report's,
// not as UTF-8 bytes read in the console's code page.
TEST_F(ConsoleStreamTest, TheRejectsListReachesAConsoleAsItsText) {
  const auto stream = OpenConsoleStream(File, FakeApi);
  TRejectsList rejects(*stream);
  rejects.BeginInput(L"C:\\航跡\\résumé 🛰.nmea");
  rejects.Take({.Spot = {.Line = 2, .Offset = 13},
                .Reason = TRejectReason::Short,
                .Candidate = "$GPGGA",
                .Raw = {"$GPGGA", true}});
  EXPECT_TRUE(rejects.Flush());
  EXPECT_EQ(Fake.Written, L"# C:\\航跡\\résumé 🛰.nmea\n2\t13\tshort\t$GPGGA\n");
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(ConsoleStreamTest, AClassicConsoleWithoutEscapesIsToldSo) {
  Fake.AcceptsEscapes = false;
  const auto stream = OpenConsoleStream(File, FakeApi);
  EXPECT_TRUE(stream->IsInteractive());
  EXPECT_FALSE(stream->TakesEscapes());
}

struct TCodePageCase {
  const char* Legend;
  UINT OutputCodePage;
  std::wstring Text;
  std::string Bytes;
};

// The code page is the console's, as cmd's type and PowerShell read the
// bytes back; a character it lacks becomes its best fit or "?".
const TCodePageCase CodePageCases[] = {
    {"no console: UTF-8", 0, Text,
     "File open: C:\\\xE8\x88\xAA\xE8\xB7\xA1\\r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x9B\xB0.nmea"},
    {"a console in 65001: UTF-8", CP_UTF8, L"r\u00E9sum\u00E9 \u00D8", "r\xC3\xA9sum\xC3\xA9 \xC3\x98"},
    {"a console in 850", 850, L"r\u00E9sum\u00E9 \u00D8 \u822A\u8DE1.nmea", "r\x82sum\x82 \x9D ??.nmea"},
    {"a console in 437: its best fit", 437, L"r\u00E9sum\u00E9 \u2013 \u822A.nmea", "r\x82sum\x82 - ?.nmea"},
    {"a console in 932: two-byte characters and a best fit", 932, L"\u822A\u8DE1 r\u00E9sum\u00E9",
     "\x8D\x71\x90\xD5 resume"},
};

void PrintTo(const TCodePageCase& c, std::ostream* out) { *out << c.Legend; }

class ConsoleStreamCodePageTest : public ConsoleStreamTest, public testing::WithParamInterface<TCodePageCase> {};

TEST_P(ConsoleStreamCodePageTest, AFileOrPipeGetsTheConsolesOutputCodePage) {
  const TCodePageCase& c = GetParam();
  Fake.IsConsole = false;
  Fake.OutputCodePage = c.OutputCodePage;
  const auto stream = OpenConsoleStream(File, FakeApi);
  stream->Write(c.Text);
  stream->Flush();
  EXPECT_FALSE(stream->IsInteractive());
  EXPECT_EQ(Fake.Written, L"");
  EXPECT_EQ(FileBytes(), c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleStreamCodePageTest, testing::ValuesIn(CodePageCases));

TEST_F(ConsoleStreamTest, LongTextsReachTheConsoleWholeInPieces) {
  std::wstring text(20000, L'x');
  text[8191] = L'\xD83D';  // a pair across the first piece's end
  text[8192] = L'\xDEF0';
  OpenConsoleStream(File, FakeApi)->Write(text);
  EXPECT_EQ(Fake.Written, text);
}

}  // namespace
