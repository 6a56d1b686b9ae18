#pragma once
// The account of an input or a batch for a person reading the report
// (--stats): a few lines, the last followed by an empty one.
//   Account of track.nmea: 1200 lines examined, 1150 kept (3 as tails), 0 cut, 50 dropped
//     talker: 12, the first at line 40, offset 3012
//     wrong_checksum: 15, the first at line 17, offset 1304
//     Kept: GPGGA 400, GNRMC 400, BDGSV 350
//     Bytes: 99120 read, 91000 in candidates, 40 not printable in them, 8080 outside them

#include <vector>

#include "scan/LogAccount.h"
#include "system/NativeText.h"

// As a report text: its lines separated and ended by CR LF.
NativeString InputAccountText(const TLogAccount& account, NativeStringView file);

// A batch's total; each first line names the input it stands in.
NativeString BatchAccountText(const TLogAccount& account, const std::vector<NativeString>& inputs);
