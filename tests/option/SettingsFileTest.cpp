/*
 * Tests loading and saving the settings file through LoadOptions and SaveOptions, with a
 * TTestWindow registered as SettingsWindow and IniFileName pointing into a temporary folder. Each
 * test starts from Postfix "_old" and a window at 100,100 whose initial folder is C:\start, so a
 * test can tell which values a load changed. The parameterised cases write an [Option] section as
 * UTF-16LE behind the FF FE mark, load it, and compare Postfix, InitialDir and the window
 * position. A position that is missing or rejected is expected to leave the window centred on the
 * primary work area. IntegerFromText is checked on its own against a table of texts.
 */
#include <gtest/gtest.h>

#include "BatchSettings.h"
#include "TestSupport.h"
#include "option.h"

namespace {

// Width and Height match the size given to the test window, so Centred() computes the same
// position that centring the window yields.
constexpr int Width = 300, Height = 200;
// Files that begin with these two bytes are written and read as UTF-16LE. Files without them are
// expected to stay single-byte.
const std::string Mark = "\xFF\xFE";

struct TPosition {
  int Top, Left;
  bool operator==(const TPosition&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPosition& p) {
  return out << "top " << p.Top << ", left " << p.Left;
}

// The primary monitor's work area, which excludes the taskbar. The return value of
// SystemParametersInfoW is not checked.
RECT PrimaryWorkArea() {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// For example, a work area from 0,0 to 1920,1040 gives top (1040-200)/2 = 420 and left
// (1920-300)/2 = 810. Integer division drops any odd pixel.
TPosition Centred() {
  const RECT work = PrimaryWorkArea();
  return {work.top + (work.bottom - work.top - Height) / 2, work.left + (work.right - work.left - Width) / 2};
}

// A settings file with a window registered, started from known values.
class SettingsFile : public testing::Test {
protected:
  // Postfix starts at "_old" rather than at its default, so a load that leaves it alone can be
  // told apart from one that resets it.
  void SetUp() override {
    SettingsWindow = &Window;
    IniFileName = Path;
    Postfix = L"_old";
  }
  // Clears every global that a test sets, so that no later test sees a destroyed window, a stale
  // file name or a switch left on.
  void TearDown() override {
    SettingsWindow = nullptr;
    IniFileName.clear();
    Postfix.clear();
    AccountInReport = false;
  }

  // Writes the mark, then the section header and the given lines, all as UTF-16LE.
  void WriteSettings(const std::wstring& lines) { WriteBytes(Path, Mark + Utf16Bytes(L"[Option]\r\n" + lines)); }
  TPosition Position() const { return {Window.Top(), Window.Left()}; }
  // The expected values are the ones set by SetUp and by the window's constructor.
  void ExpectUntouched() const {
    EXPECT_EQ(Postfix, L"_old");
    EXPECT_EQ(Window.InitialDir(), L"C:\\start");
    EXPECT_EQ(Position(), (TPosition{100, 100}));
  }

  TTempFolder Folder;
  std::wstring Path = Native(Folder / "settings.ini");
  TTestWindow Window{100, 100, Width, Height};
};

// Loading a file that does not exist is expected to create it holding only the mark, apply the
// "_T" default and centre the window. A save then writes the keys in the order Postfix,
// InitialDir, MainTop, MainLeft.
TEST_F(SettingsFile, LoadCreatesTheMarkAloneAndSaveWritesTheKeysInOrder) {
  LoadOptions();
  EXPECT_EQ(ReadBytes(Path), Mark);
  EXPECT_EQ(Postfix, L"_T");
  EXPECT_EQ(Window.InitialDir(), L"C:\\start");
  EXPECT_EQ(Position(), Centred());

  Window.SetInitialDir(L"C:\\logs");
  Window.SetTop(312);
  Window.SetLeft(436);
  SaveOptions();
  EXPECT_EQ(ReadBytes(Path), Mark + Utf16Bytes(L"[Option]\r\nPostfix=_T\r\nInitialDir=C:\\logs\r\n"
                                               L"MainTop=312\r\nMainLeft=436\r\n"));
}

// With no mark, the saved file must contain no NUL byte, and é must appear as the single byte E9.
TEST_F(SettingsFile, FileWithoutTheMarkStaysSingleByte) {
  WriteBytes(Path, "[Option]\r\nPostfix=_X\r\n");
  Postfix = L"_\u00e9";  // é is one byte in the ANSI code page
  SaveOptions();

  const std::string bytes = ReadBytes(Path);
  EXPECT_TRUE(bytes.starts_with("[Option]\r\n")) << bytes;
  EXPECT_EQ(bytes.find('\0'), std::string::npos) << bytes;
  for (const char* line : {"Postfix=_\xE9\r\n", "InitialDir=C:\\start\r\n", "MainTop=100\r\n", "MainLeft=100\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line << " missing from " << bytes;
}

// Negative coordinates are expected to be written as signed decimals, and non-ASCII text is
// expected to come back unchanged.
TEST_F(SettingsFile, UnicodeValuesAndNegativeCoordinatesSurviveASave) {
  WriteBytes(Path, Mark);
  Postfix = L"_\u65e5\u672c";
  Window.SetInitialDir(L"C:\\\u00dcbung\\\u65e5\u672c");
  Window.SetTop(-30);
  Window.SetLeft(-40);
  SaveOptions();
  const std::string bytes = ReadBytes(Path);
  EXPECT_NE(bytes.find(Utf16Bytes(L"MainTop=-30\r\nMainLeft=-40\r\n")), std::string::npos);

  Postfix = L"_old";
  Window.SetInitialDir(L"C:\\start");
  LoadOptions();
  EXPECT_EQ(Postfix, L"_\u65e5\u672c");
  EXPECT_EQ(Window.InitialDir(), L"C:\\\u00dcbung\\\u65e5\u672c");
}

// Stored is only compared when IsCentred is false.
struct TReadCase {
  const char* Legend;
  const wchar_t* Lines;  // after the section header
  const wchar_t* Postfix;
  const wchar_t* InitialDir;
  bool IsCentred;
  TPosition Stored;
};

// As examples, $FFFFFF9C reads as -100 and is expected to end at left 0, while a Postfix holding a
// separator, colon, wildcard or tab falls back to "_T". A Postfix of ".." is kept.
const TReadCase ReadCases[] = {
    {"empty Postfix", L"Postfix=\r\nMainTop=120\r\nMainLeft=140\r\n", L"_T", L"C:\\start", false, {120, 140}},
    {"a Postfix", L"Postfix=_clean\r\nMainTop=120\r\nMainLeft=140\r\n", L"_clean", L"C:\\start", false, {120, 140}},
    {"no Postfix key",
     L"InitialDir=D:\\data\r\nMainTop=120\r\nMainLeft=140\r\n",
     L"_T",
     L"D:\\data",
     false,
     {120, 140}},
    {"empty InitialDir", L"Postfix=_P\r\nInitialDir=\r\n", L"_P", L"", true, {}},
    {"only MainTop", L"Postfix=_P\r\nMainTop=120\r\n", L"_P", L"C:\\start", true, {}},
    {"only MainLeft valid", L"MainTop=12a\r\nMainLeft=140\r\n", L"_T", L"C:\\start", true, {}},
    {"MainTop for no position", L"MainTop=2147483647\r\nMainLeft=140\r\n", L"_T", L"C:\\start", true, {}},
    {"MainLeft beyond 32 bits", L"MainTop=120\r\nMainLeft=2147483648\r\n", L"_T", L"C:\\start", true, {}},
    {"hexadecimal and quoted blanks", L"MainTop=\" $78\"\r\nMainLeft=0x8C\r\n", L"_T", L"C:\\start", false, {120, 140}},
    {"hexadecimal two's complement, left of the work area",
     L"MainTop=120\r\nMainLeft=$FFFFFF9C\r\n",
     L"_T",
     L"C:\\start",
     false,
     {120, 0}},
    // A settings file passes from hand to hand: no postfix of it may lead an
    // output out of its input's folder.
    {"a Postfix that climbs out of the folder",
     L"Postfix=\\..\\..\\x\r\nMainTop=120\r\nMainLeft=140\r\n",
     L"_T",
     L"C:\\start",
     false,
     {120, 140}},
    {"a Postfix with a slash", L"Postfix=_a/../b\r\n", L"_T", L"C:\\start", true, {}},
    {"a Postfix naming a stream", L"Postfix=_T:hidden\r\n", L"_T", L"C:\\start", true, {}},
    {"a Postfix with a wildcard", L"Postfix=_*\r\n", L"_T", L"C:\\start", true, {}},
    {"a Postfix with a tab", L"Postfix=_a\tb\r\n", L"_T", L"C:\\start", true, {}},
    {"a Postfix of dots alone", L"Postfix=..\r\n", L"..", L"C:\\start", true, {}},
};

void PrintTo(const TReadCase& c, std::ostream* out) { *out << c.Legend; }

class SettingsRead : public SettingsFile, public testing::WithParamInterface<TReadCase> {};

// Every case follows the same order: write the lines, load, then compare against either the case's
// values or the centred position.
TEST_P(SettingsRead, AppliesValuesAndDefaults) {
  const TReadCase& c = GetParam();
  WriteSettings(c.Lines);
  LoadOptions();
  EXPECT_EQ(Postfix, c.Postfix) << c.Legend;
  EXPECT_EQ(Window.InitialDir(), c.InitialDir) << c.Legend;
  EXPECT_EQ(Position(), c.IsCentred ? Centred() : c.Stored) << c.Legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRead, testing::ValuesIn(ReadCases));

// Only a value that reads as exactly 1 turns the switch on, and " $1" counts as 1. Each case
// starts the switch at the opposite of the expected result, so that an unchanged switch fails the
// check.
TEST_F(SettingsFile, TheAccountSwitchIsReadAsOneAndNeverWritten) {
  const struct {
    const wchar_t* Lines;
    bool On;
  } cases[] = {{L"Account=1\r\n", true},  {L"Account= $1\r\n", true}, {L"Account=0\r\n", false},
               {L"Account=2\r\n", false}, {L"Account=on\r\n", false}, {L"Postfix=_P\r\n", false}};
  for (const auto& c : cases) {
    AccountInReport = !c.On;
    WriteSettings(c.Lines);
    LoadOptions();
    EXPECT_EQ(AccountInReport, c.On) << Native(c.Lines);
  }

  // Clearing the switch before the save shows that the save does not write it, so the file keeps
  // its Account=1 line.
  WriteSettings(L"Account=1\r\n");
  LoadOptions();
  AccountInReport = false;
  SaveOptions();
  EXPECT_NE(ReadBytes(Path).find(Utf16Bytes(L"Account=1\r\n")), std::string::npos) << "a save keeps it as it was";
}

// The 3000 characters cycle a..z. The load is expected to keep only the first 2047 of them.
TEST_F(SettingsFile, LongValueIsCutToItsFirst2047Characters) {
  std::wstring folder;
  for (int i = 0; i < 3000; ++i) folder += static_cast<wchar_t>(L'a' + i % 26);
  WriteSettings(L"InitialDir=" + folder + L"\r\n");
  LoadOptions();
  EXPECT_EQ(Window.InitialDir(), folder.substr(0, 2047));
}

TEST_F(SettingsFile, EmptyFileNameLoadsNothing) {
  IniFileName.clear();
  LoadOptions();
  ExpectUntouched();
}

// The subfolder does not exist, so the load must create neither the file nor the folder.
TEST_F(SettingsFile, FileThatCannotBeCreatedLoadsNothing) {
  IniFileName = Native(Folder / "missing\\settings.ini");
  LoadOptions();
  ExpectUntouched();
  EXPECT_FALSE(PathExists(IniFileName));
}

// Both the getter and the setter of the initial folder throw. Postfix is expected to be applied
// before that step, but the position after it is not.
TEST_F(SettingsFile, FailedLoadStepKeepsTheStepsBeforeIt) {
  WriteSettings(L"Postfix=_new\r\nInitialDir=D:\\data\r\nMainTop=120\r\nMainLeft=140\r\n");
  Window.FailInitialDir = true;
  LoadOptions();
  EXPECT_EQ(Postfix, L"_new");
  EXPECT_EQ(Position(), (TPosition{100, 100}));
}

// The save writes Postfix and then fails at the initial folder. The keys from InitialDir onward
// keep their old values in the file.
TEST_F(SettingsFile, FailedSaveStepKeepsTheLaterKeysInTheFile) {
  WriteSettings(L"Postfix=_a\r\nInitialDir=D:\\old\r\nMainTop=1\r\nMainLeft=2\r\n");
  Postfix = L"_new";
  Window.FailInitialDir = true;
  SaveOptions();
  EXPECT_EQ(ReadBytes(Path), Mark + Utf16Bytes(L"[Option]\r\nPostfix=_new\r\nInitialDir=D:\\old\r\n"
                                               L"MainTop=1\r\nMainLeft=2\r\n"));
}

// An Expected of nullopt means the text must be rejected.
struct TIntegerCase {
  const wchar_t* Text;
  std::optional<int> Expected;
};

// Leading blanks are accepted but trailing blanks and tabs are not. Eight hexadecimal digits wrap
// as 32-bit two's complement: $FFFFFF9C is 4294967196 - 4294967296 = -100, and negating it gives
// 100. The same value written in decimal is rejected, and leading zeros do not count toward the
// digit limit.
const TIntegerCase IntegerCases[] = {
    {L"0", 0},
    {L"312", 312},
    {L"-30", -30},
    {L"+7", 7},
    {L"   42", 42},
    {L"  -42", -42},
    {L"000000000000000000012", 12},
    {L"$1F", 31},
    {L"$1f", 31},
    {L"0x1F", 31},
    {L"0X1f", 31},
    {L"x10", 16},
    {L"X10", 16},
    {L"-$10", -16},
    {L"-0x10", -16},
    {L"2147483647", 2147483647},
    {L"-2147483648", -2147483647 - 1},
    {L"$7FFFFFFF", 2147483647},
    {L"-$80000000", -2147483647 - 1},
    {L"$80000000", -2147483647 - 1},  // eight hexadecimal digits are the 32 bits
    {L"$FFFFFF9C", -100},
    {L"0xffffffff", -1},
    {L"-$FFFFFF9C", 100},
    {L"$000000001", 1},
    {L"2147483648", std::nullopt},
    {L"-2147483649", std::nullopt},
    {L"4294967196", std::nullopt},
    {L"$100000000", std::nullopt},
    {L"-$100000000", std::nullopt},
    {L"99999999999999999999", std::nullopt},
    {L"", std::nullopt},
    {L" ", std::nullopt},
    {L"-", std::nullopt},
    {L"$", std::nullopt},
    {L"0x", std::nullopt},
    {L"12 ", std::nullopt},
    {L"1 2", std::nullopt},
    {L"- 5", std::nullopt},
    {L"+-5", std::nullopt},
    {L"\t5", std::nullopt},
    {L"12a", std::nullopt},
    {L"1.5", std::nullopt},
    {L"$G", std::nullopt},
    {L"0x-5", std::nullopt},
    {L"\uff11\uff12", std::nullopt},
};

TEST(IntegerFromText, ReadsTheDecimalAndHexadecimalForms) {
  for (const TIntegerCase& c : IntegerCases)
    EXPECT_EQ(IntegerFromText(c.Text), c.Expected) << "text " << testing::PrintToString(std::wstring(c.Text));
}

}  // namespace
