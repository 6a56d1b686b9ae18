#pragma once
// Text as the platform spells paths: UTF-16 on Windows, the file system's
// bytes on POSIX. Sentences and output files are single-byte text (std::string).

#include <string>
#include <string_view>

#ifdef _WIN32
using NativeChar = wchar_t;
#define NATIVE(text) L##text
#else
using NativeChar = char;
#define NATIVE(text) text
#endif

using NativeString = std::basic_string<NativeChar>;
using NativeStringView = std::basic_string_view<NativeChar>;
