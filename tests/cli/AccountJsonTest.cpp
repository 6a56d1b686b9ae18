// File names as JSON strings: ASCII whatever they hold, so that every code
// page carries the account unchanged.
#include <gtest/gtest.h>

#include <string>

#include "AccountJson.h"

namespace {

struct TNameCase {
  const char* Legend;
  NativeString Name;
  std::string Json;
};

const TNameCase NameCases[] = {
    {"plain", NATIVE("track.nmea"), "\"track.nmea\""},
    {"quote, backslash and a control character", NATIVE("a\"b\\c\td"), "\"a\\\"b\\\\c\\u0009d\""},
#ifdef _WIN32
    {"beyond ASCII", L"\u822a\u8de1\u00e9", "\"\\u822a\\u8de1\\u00e9\""},
    {"a pair of surrogates stays a pair", L"\U0001F6F0", "\"\\ud83d\\udef0\""},
#else
    {"two, three and four bytes of UTF-8", "\xc3\xa9\xe8\x88\xaa\xf0\x9f\x9b\xb0", "\"\\u00e9\\u822a\\ud83d\\udef0\""},
    {"a byte that is no part of UTF-8", "a\377b", "\"a\\ufffdb\""},
    {"a sequence cut short", "a\xe8\x88", "\"a\\ufffd\\ufffd\""},
    {"an overlong form and a surrogate", "\xc0\xaf\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""},
#endif
};

TEST(AccountJson, NamesAreAsciiJsonStrings) {
  for (const TNameCase& c : NameCases) EXPECT_EQ(JsonString(c.Name), c.Json) << c.Legend;
}

}  // namespace
