#pragma once
// The account of each input of a batch (--stats, --rejects): the text form
// after the input's report, the JSON form on standard output, where a file
// that failed has its failure as a JSON line too; the batch's total behind
// them; the rejects of each input under its name.

#include <cstdint>
#include <vector>

#include "CommandLine.h"
#include "ConsoleStream.h"
#include "ConvertFiles.h"
#include "RejectsList.h"
#include "UserInterface.h"
#include "scan/LogAccount.h"

class TLogAccountReport {
public:
  // data carries the JSON lines; rejects may be null.
  TLogAccountReport(TStatsForm form, TRejectsList* rejects, TConsoleStream& data)
      : FForm(form), FRejects(rejects), FData(data) {}

  // Converts path with convert and shows what it found. A memory failure
  // once the file's report stands fails the run, not the file.
  std::int64_t Convert(TUserInterface& ui, const NativeString& path, const TConvertEntry& convert);

  // The batch's total, when the batch has more than one input.
  void ShowBatch(TUserInterface& ui, std::size_t inputs);

  bool RejectsFailed() const { return FRejectsFailed; }
  bool MemoryFailed() const { return FMemoryFailed; }

private:
  void ShowInput(TUserInterface& ui, const NativeString& path, const TLogAccount& account, const NativeString& failure);
  void WriteData(const std::string& line);

  TStatsForm FForm;
  TRejectsList* FRejects;
  TConsoleStream& FData;
  TLogAccount FBatch;
  std::vector<NativeString> FNames;  // of the inputs in the batch's account
  bool FRejectsFailed = false;
  bool FMemoryFailed = false;
};
