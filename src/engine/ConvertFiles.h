#pragma once

#include "NativeText.h"
#include "UserInterface.h"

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

// Converts every entry of a ";"-separated file list, one after another, and
// leaves a summary in the status text. Returns at once, changing nothing,
// when a batch is already running.
TBatchResult ConvertFiles(TUserInterface& ui, const NativeString& fileList);
