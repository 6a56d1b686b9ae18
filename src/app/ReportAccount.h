#pragma once
// The account of each file in the report window, for the user who switched
// it on (AccountInReport, option.h): after the file's lines, a few lines on
// how its lines ended and when in the receiver's clock the damage began.

#include <cstdint>
#include <string>

#include "UserInterface.h"
#include "scan/LogAccount.h"

// Converts path as ConvertFile does, keeping its account, and appends the
// account to the report when the file was read to its end.
std::int64_t ConvertFileWithAccount(TUserInterface& ui, const NativeString& path);

// The account's lines, the last one ending with a line break as the file's
// lines before it do.
std::wstring ReportAccountText(const TLogAccount& account);
