#pragma once
// Console output of native text: UTF-8 bytes on Windows, the bytes as they
// are on POSIX.

#include <cstdio>
#include <string>

#include "NativeText.h"

std::string ToConsoleBytes(NativeStringView text);

void WriteConsoleText(std::FILE* stream, NativeStringView text);
