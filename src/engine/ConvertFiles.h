#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ConvertFile.h"
#include "UserInterface.h"
#include "system/NativeText.h"

// What a batch did, for callers that report it (the console's exit status).
struct TBatchResult {
  int Converted = 0;  // entries handed to ConvertFile
  int Succeeded = 0;  // of those, the ones that wrote an output
  bool Aborted = false;
  bool Refused = false;  // a batch was already running
};

// True while a batch runs; only one may run, since the scanner exists once.
bool IsBatchRunning();

// Empties the status text, then the report log.
void ClearMessages(TUserInterface& ui);

// The entries of a ";"-separated file list as the window program takes it:
// each trimmed of the characters of codes 0 to 32 and freed of one pair of
// double quotes around it, as "Copy as path" gives a name (no Windows file
// name holds a double quote), then trimmed again. Empty entries keep their
// place, but an empty rest after the last ";" is no entry.
struct TFileList {
  std::vector<NativeString> Entries;
  bool EndsWithSemicolon = false;  // then a yield follows the last entry too
};
TFileList SplitFileList(NativeStringView fileList);

// Converts one entry of a batch; ConvertFile unless the caller names another.
using TConvertEntry = std::function<std::int64_t(TUserInterface& ui, const NativeString& path)>;

// Converts every entry of a ";"-separated file list (SplitFileList), one
// after another, and leaves a summary in the status text. Returns at once,
// changing nothing, when a batch is already running. The window program's
// form.
TBatchResult ConvertFiles(TUserInterface& ui, const NativeString& fileList, const TConvertEntry& convert = ConvertFile);

// The same batch over paths taken as they are, none split or trimmed: the
// console tool's form, one argument one file. convert may give some paths a
// meaning of their own (the console's "-").
TBatchResult ConvertFiles(TUserInterface& ui, const std::vector<NativeString>& paths,
                          const TConvertEntry& convert = ConvertFile);
