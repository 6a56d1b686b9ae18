/*
 * Table checks of the text helpers behind the error box and the open dialog: ErrorBoxText,
 * Exception::what, WithoutFinalBackslash and SelectedFiles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application.h"
#include "Exception.h"
#include "OpenDialog.h"

namespace {

struct TTextCase {
  const wchar_t* Input;
  const wchar_t* Expected;
};

// A period follows only a final character whose code is above '.'. A blank or '%' leaves the text
// as it is, and an empty message gets nothing.
TEST(ErrorBoxText, AddsAFinalPeriodOnlyAfterACharacterAboveIt) {
  const TTextCase cases[] = {
      {L"abc", L"abc."},
      {L"abc.", L"abc."},
      {L"abc ", L"abc "},
      {L"", L""},
      {L"Cannot create : C:\\x\\", L"Cannot create : C:\\x\\."},
      {L"100%", L"100%"},  // "%" is below "."
      {L"ok/", L"ok/."},   // "/" is just above it
      {L"Größe", L"Größe."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorBoxText(c.Input), c.Expected) << "message: " << testing::PrintToString(std::wstring(c.Input));
}

// What a test runner prints of an exception that nothing caught.
TEST(Exception, WhatIsTheMessageInUtf8) {
  EXPECT_STREQ(Exception(L"Cannot create the window Größe 航跡").what(),
               "Cannot create the window Gr\xC3\xB6\xC3\x9F"
               "e \xE8\x88\xAA\xE8\xB7\xA1");
  EXPECT_STREQ(Exception(L"").what(), "");
}

TEST(InitialDir, LosesAFinalBackslashUnlessAColonStandsBeforeIt) {
  const TTextCase cases[] = {
      {L"C:\\logs\\", L"C:\\logs"},
      {L"C:\\logs", L"C:\\logs"},
      {L"C:\\", L"C:\\"},
      {L"\\\\server\\share\\", L"\\\\server\\share"},
      {L"\\", L""},
      {L"", L""},
      {L"C:\\logs\\\\", L"C:\\logs\\"},  // only one backslash goes
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithoutFinalBackslash(c.Input), c.Expected)
        << "folder: " << testing::PrintToString(std::wstring(c.Input));
}

struct TSelectionCase {
  const char* Legend;
  std::wstring Buffer;  // as the dialog fills it, NULs included
  WORD FileOffset;
  bool OldStyle;
  std::vector<std::wstring> Expected;
};

TEST(SelectedFiles, ReadsOneFullPathOrTheFolderAndItsNames) {
  using namespace std::string_literals;
  const TSelectionCase cases[] = {
      {"one file", L"C:\\logs\\a b.nmea\0"s, 8, false, {L"C:\\logs\\a b.nmea"}},
      {"two files", L"C:\\logs\0b.txt\0a.txt\0\0"s, 8, false, {L"C:\\logs\\b.txt", L"C:\\logs\\a.txt"}},
      {"two files in a root", L"C:\\\0a.txt\0b.txt\0\0"s, 4, false, {L"C:\\a.txt", L"C:\\b.txt"}},
      {"old style, one file", L"C:\\my logs\\a.txt\0"s, 11, true, {L"C:\\my logs\\a.txt"}},
      {"old style, two files", L"C:\\logs a.txt b.txt\0"s, 8, true, {L"C:\\logs\\a.txt", L"C:\\logs\\b.txt"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SelectedFiles(c.Buffer.c_str(), c.FileOffset, c.OldStyle), c.Expected) << c.Legend;
}

}  // namespace
