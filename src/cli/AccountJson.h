#pragma once
// The account of an input or a batch as one line of JSON (--stats=json), in
// ASCII whatever the names hold, so that every code page carries it
// unchanged. The members, README "Finding out why a log is damaged":
//   {"schema": 2, "file": "track.nmea", "lines": 1200, "kept": 1150,
//    "tails": 3, "cut": 0, "dropped": {"short": 0, ..., "unended": 1},
//    "dropped_addresses": {"wrong_checksum": {"GPGSV": 30, ...}, ...},
//    "first": {"wrong_checksum": {"line": 17, "offset": 1304}, ...},
//    "last": {"wrong_checksum": {"line": 1190, "offset": 98020}, ...},
//    "addresses": {"GPGGA": 400, ...}, "bytes": {"input": 99120,
//    "candidates": 91000, "nonprintable": 40, "outside": 8080},
//    "runs": {"count": 12, "longest": {"line": 400, "lines": 9}},
//    "stretch": {"bytes": 2210, "lines": 31, "offset": 30112},
//    "repaired": {"count": 1, "line": 77, "offset": 5630},
//    "encapsulated": {"lines": 0, "addresses": {}}}
// A file that failed before it was read to its end has a line of its own:
//   {"schema": 2, "file": "gone.nmea", "error": "Can not open: gone.nmea (No such file or directory)"}

#include <string>
#include <vector>

#include "scan/LogAccount.h"
#include "system/NativeText.h"

inline constexpr int AccountSchema = 2;

// A text as a JSON string, quotes included: non-ASCII characters as \u
// escapes (a byte that is no part of UTF-8 as U+FFFD).
std::string JsonString(NativeStringView text);

// The account of the input named file; with an error member when the file
// failed all the same (its output not written).
std::string InputAccountJson(const TLogAccount& account, NativeStringView file, NativeStringView error = {});

// The account of a batch of inputs ("file": null); each first line names the
// input it stands in.
std::string BatchAccountJson(const TLogAccount& account, const std::vector<NativeString>& inputs);

// The line of an input that failed: error is its report line without "* ".
std::string FailedInputJson(NativeStringView file, NativeStringView error);
