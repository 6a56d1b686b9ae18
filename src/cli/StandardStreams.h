#pragma once
// "-" as a file: standard input cleaned into standard output, as a filter in
// a pipeline.

#include <cstdint>

#include "UserInterface.h"
#include "system/NativeText.h"

// Puts standard input and output in binary mode (Windows; nothing on POSIX),
// so that no CR LF is made or taken apart on the way.
void UseBinaryStandardStreams();

// Reads standard input to its end and writes the kept sentences to standard
// output as they are found, byte for byte an output file's lines without a
// byte-order mark; reports as ConvertFile does, naming "standard input" and
// "standard output". Returns what ConvertFile returns. A standard output
// that is standard input's file is refused before anything is read or
// written: "* Output is standard input's file: standard output".
std::int64_t ConvertStandardInput(TUserInterface& ui);

// ConvertFile for a file of a batch that also reads standard input: an
// output that is standard input's file is refused before anything is read
// or written, with "* Output is standard input's file: " and its path.
std::int64_t ConvertFileBesideStandardInput(TUserInterface& ui, const NativeString& path);
