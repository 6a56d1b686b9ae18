// Settings files that a failed save, another program or a disk left broken:
// each loads with the defaults for what cannot be read, and the next save
// makes the file whole again.

#include <gtest/gtest.h>

#include <random>

#include "BatchSettings.h"
#include "TestSupport.h"
#include "option.h"

namespace {

constexpr int Width = 300, Height = 200;
const std::string Mark = "\xFF\xFE";

class SettingsFaults : public testing::Test {
protected:
  void SetUp() override {
    SettingsWindow = &Window;
    IniFileName = Path;
  }
  void TearDown() override {
    SettingsWindow = nullptr;
    IniFileName.clear();
    Postfix.clear();
  }

  // The values a load starts from.
  void Reset() {
    Postfix = L"_old";
    Window.SetInitialDir(L"C:\\start");
    Window.SetTop(100);
    Window.SetLeft(100);
  }

  bool IsCentred() const {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return Window.Top() == work.top + (work.bottom - work.top - Height) / 2 &&
           Window.Left() == work.left + (work.right - work.left - Width) / 2;
  }

  void Load(const std::string& bytes) {
    WriteBytes(Path, bytes);
    Reset();
    LoadOptions();
  }

  // The next save makes the file whole again: what it saved loads back.
  void ExpectASaveRepairs(const std::string& legend) {
    Postfix = L"_repaired";
    Window.SetInitialDir(L"C:\\repaired");
    Window.SetTop(150);
    Window.SetLeft(160);
    SaveOptions();
    Reset();
    LoadOptions();
    EXPECT_EQ(Postfix, L"_repaired") << legend;
    EXPECT_EQ(Window.InitialDir(), L"C:\\repaired") << legend;
    EXPECT_TRUE(Window.Top() == 150 && Window.Left() == 160) << legend;
  }

  TTempFolder Folder;
  std::wstring Path = Native(Folder / "settings.ini");
  TTestWindow Window{100, 100, Width, Height};
};

// Whether a value read from a cut file is the saved one or a first part of
// it. A cut that splits a UTF-16 character garbles the value's last character.
bool IsPartOf(const std::wstring& value, const std::wstring& saved, bool splitsACharacter) {
  const std::size_t sound = splitsACharacter && !value.empty() ? value.size() - 1 : value.size();
  return value.size() <= saved.size() && saved.starts_with(value.substr(0, sound));
}

// A save that stops part-way (a full disk) leaves some first part of the
// file. Every such part loads: each setting is its saved value, a first part
// of it, or its default.
TEST_F(SettingsFaults, ASaveCutAnywhereLoads) {
  WriteBytes(Path, Mark);
  Postfix = L"_saved";
  Window.SetInitialDir(L"C:\\saved");
  Window.SetTop(120);
  Window.SetLeft(140);
  SaveOptions();
  const std::string whole = ReadBytes(Path);
  ASSERT_GT(whole.size(), 100u);

  for (std::size_t length = 0; length <= whole.size(); ++length) {
    const std::string legend = "cut after " + std::to_string(length) + " bytes";
    const bool splits = length % 2 == 1;
    Load(whole.substr(0, length));
    EXPECT_TRUE(Postfix == L"_T" || (!Postfix.empty() && IsPartOf(Postfix, L"_saved", splits)))
        << legend << ": Postfix " << testing::PrintToString(Postfix);
    const std::wstring folder = Window.InitialDir();
    EXPECT_TRUE(folder == L"C:\\start" || IsPartOf(folder, L"C:\\saved", splits))
        << legend << ": InitialDir " << testing::PrintToString(folder);
    const int left = Window.Left();
    EXPECT_TRUE(IsCentred() || (Window.Top() == 120 && (left == 1 || left == 14 || left == 140)))
        << legend << ": top " << Window.Top() << ", left " << left;
    ExpectASaveRepairs(legend);
  }
}

struct TBrokenCase {
  const char* Legend;
  std::string Bytes;
  const wchar_t* Postfix;  // what the load leaves
  bool IsCentred;
};

void PrintTo(const TBrokenCase& c, std::ostream* out) { *out << c.Legend; }

std::string Garbage(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string Lines(const std::wstring& text) { return Mark + Utf16Bytes(L"[Option]\r\n" + text); }

const std::wstring LongName(5000, L'K');

const TBrokenCase BrokenCases[] = {
    {"binary garbage", Garbage(4096, 1), L"_T", true},
    {"binary garbage behind the mark", Mark + Garbage(4096, 2), L"_T", true},
    {"binary garbage with NULs and line ends", Garbage(4096, 3) + "\r\n\0\0[Option]\0" + Garbage(100, 4), L"_T", true},
    {"UTF-16 with an odd byte at its end", Lines(L"Postfix=_P\r\nMainTop=120\r\nMainLeft=140\r\n") + "\x41", L"_P",
     false},
    {"UTF-16 with an odd byte in its middle", Lines(L"Postfix=_P\r\n") + "\x41" + Utf16Bytes(L"MainTop=120\r\n"), L"_P",
     true},
    {"UTF-16 that goes on as single bytes", Lines(L"Postfix=_P\r\n") + "MainTop=120\r\nMainLeft=140\r\n", L"_P", true},
    {"lone surrogates", Lines(L"Postfix=_\xD800x\r\nMainTop=\xDC00\r\n"), L"_\xD800x", true},
    {"huge numbers", Lines(L"MainTop=99999999999999999999999999\r\nMainLeft=-99999999999\r\n"), L"_T", true},
    {"a 5000-character key", Lines(LongName + L"=1\r\nPostfix=_P\r\nMainTop=120\r\nMainLeft=140\r\n"), L"_P", false},
    {"a 5000-character section", Mark + Utf16Bytes(L"[" + LongName + L"]\r\nPostfix=_X\r\n[Option]\r\nPostfix=_P\r\n"),
     L"_P", true},
    {"a NUL in a value", Lines(std::wstring(L"Postfix=_a\0b\r\nMainTop=120\r\nMainLeft=140\r\n", 40)), L"_a", false},
};

class BrokenSettingsFile : public SettingsFaults, public testing::WithParamInterface<TBrokenCase> {};

TEST_P(BrokenSettingsFile, LoadsDefaultsForWhatCannotBeRead) {
  const TBrokenCase& c = GetParam();
  Load(c.Bytes);
  EXPECT_EQ(Postfix, c.Postfix) << c.Legend;
  EXPECT_EQ(Window.InitialDir(), L"C:\\start") << c.Legend;
  EXPECT_TRUE(c.IsCentred ? IsCentred() : Window.Top() == 120 && Window.Left() == 140)
      << c.Legend << ": top " << Window.Top() << ", left " << Window.Left();
  ExpectASaveRepairs(c.Legend);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenSettingsFile, testing::ValuesIn(BrokenCases));

}  // namespace
