#include "CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Percentage.h"
#include "system/FileNames.h"

namespace {

bool IsFolder(const NativeString& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

// Why a postfix would let an output leave its input's folder; empty when it
// cannot.
NativeString PostfixProblem(NativeStringView postfix) {
  const auto forbidden = FindForbiddenNameCharacter(postfix);
  if (!forbidden) return {};
  NativeString problem = NATIVE("--postfix cannot hold ");
  if (*forbidden < 32) {
    problem += NATIVE("the character of code ");
    problem += DecimalText(*forbidden);
  } else {
    problem += NATIVE('"');
    problem += *forbidden;
    problem += NATIVE('"');
  }
  problem += NATIVE(": no file name may");
  return problem;
}

}  // namespace

NativeString ParseCommandLine(const std::vector<NativeString>& arguments, TCommandLine& commandLine) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const NativeString& argument = arguments[i];
    const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == NATIVE('-');
    const auto value = [&]() -> const NativeString* { return ++i < arguments.size() ? &arguments[i] : nullptr; };
    if (!isOption) {
      if (argument.empty()) return NATIVE("an empty argument names no file");
      commandLine.Files.push_back(argument);
    } else if (argument == NATIVE("--")) {
      optionsEnded = true;
    } else if (argument == NATIVE("--help") || argument == NATIVE("-h")) {
      commandLine.ShowHelp = true;
    } else if (argument == NATIVE("--version")) {
      commandLine.ShowVersion = true;
    } else if (argument == NATIVE("--postfix")) {
      const NativeString* postfix = value();
      if (!postfix) return NATIVE("--postfix needs a text");
      if (NativeString problem = PostfixProblem(*postfix); !problem.empty()) return problem;
      commandLine.Postfix = *postfix;
    } else if (argument == NATIVE("--output-dir") || argument == NATIVE("-o")) {
      const NativeString* folder = value();
      if (!folder) return argument + NATIVE(" needs a folder");
      if (!IsFolder(*folder)) return NATIVE("no such folder: ") + *folder;
      commandLine.OutputFolder = *folder;
    } else if (argument == NATIVE("--stats")) {
      commandLine.Stats = TStatsForm::Text;
    } else if (argument == NATIVE("--stats=json")) {
      commandLine.Stats = TStatsForm::Json;
    } else if (argument == NATIVE("--rejects")) {
      const NativeString* path = value();
      if (!path || path->empty()) return NATIVE("--rejects needs a file");
      commandLine.RejectsPath = *path;
    } else {
      return NATIVE("unknown option: ") + argument;
    }
  }
  if (commandLine.ShowHelp || commandLine.ShowVersion) return {};
  if (commandLine.Files.empty()) return NATIVE("no file named");
  if (std::count(commandLine.Files.begin(), commandLine.Files.end(), StandardStreamName) > 1)
    return NATIVE("standard input can be read only once");
  return {};
}
