#pragma once
// Conversions between the window layer's UTF-16 texts and UTF-8, the
// encoding of std::exception::what().

#include <string>
#include <string_view>

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
