/*
 * Parses the tool's arguments into a TCommandLine. The Options table gives each option's long
 * name, letter and kind of value. TArgumentReader walks the arguments with one cursor, shared by
 * ReadAll and the long and short readers, which advance it when a value takes the next argument.
 * Both readers look options up in the table and pass the value to Apply, which checks it and sets
 * the field. ParseCommandLine then checks the whole: a file named, standard input at most once,
 * and a folder for an empty postfix.
 */
#include "CommandLine.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "Percentage.h"
#include "system/FileNames.h"

namespace {

enum class TOptionId { Help, Version, Postfix, OutputDir, Stats, Rejects, Sync };
enum class TValue { None, Required, Optional };

// One row of Options; Value says whether a value is refused, required, or taken only after "=".
struct TOption {
  TOptionId Id;
  NativeStringView Name;  // after "--"
  NativeChar Letter;      // after "-"; 0: none
  TValue Value;
  NativeStringView ValueNeeded;  // what a missing value is, for the message
};

// A prefix such as "s" matches both stats and sync and is ambiguous, while "st" names stats alone.
constexpr TOption Options[] = {
    {TOptionId::Help, NATIVE("help"), NATIVE('h'), TValue::None, {}},
    {TOptionId::Version, NATIVE("version"), 0, TValue::None, {}},
    {TOptionId::Postfix, NATIVE("postfix"), 0, TValue::Required, NATIVE("a text")},
    {TOptionId::OutputDir, NATIVE("output-dir"), NATIVE('o'), TValue::Required, NATIVE("a folder")},
    {TOptionId::Stats, NATIVE("stats"), 0, TValue::Optional, {}},
    {TOptionId::Rejects, NATIVE("rejects"), 0, TValue::Required, NATIVE("a file")},
    {TOptionId::Sync, NATIVE("sync"), 0, TValue::None, {}},
};

NativeString Joined(std::initializer_list<NativeStringView> parts) {
  NativeString text;
  for (const NativeStringView part : parts) text += part;
  return text;
}

// Why a postfix would let an output leave its input's folder; empty when it
// cannot.
NativeString PostfixProblem(NativeStringView postfix) {
  const auto forbidden = FindForbiddenNameCharacter(postfix);
  if (!forbidden) return {};
  NativeString problem = NATIVE("--postfix cannot hold ");
  // A character below 32 is shown by its code, since it may not print: a tab gives "the character
  // of code 9".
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

// The option a long name names, in full or as a prefix of one option alone.
const TOption* FindLongOption(NativeStringView name, NativeString& problem) {
  const TOption* found = nullptr;
  for (const TOption& option : Options) {
    // An exact name wins at once, even when it is also the prefix of another name.
    if (option.Name == name) return &option;
    // An empty name, as from "--=x", is a prefix of every name and so is reported as ambiguous.
    if (option.Name.substr(0, name.size()) != name) continue;
    if (found) {
      problem = Joined({NATIVE("ambiguous option: --"), name});
      return nullptr;
    }
    found = &option;
  }
  if (!found) problem = Joined({NATIVE("unknown option: --"), name});
  return found;
}

const TOption* FindShortOption(NativeChar letter) {
  const auto found = std::find_if(std::begin(Options), std::end(Options),
                                  [letter](const TOption& option) { return option.Letter == letter; });
  return found != std::end(Options) ? &*found : nullptr;
}

// Takes the option's value into commandLine; a problem with it, or empty.
NativeString Apply(const TOption& option, const std::optional<NativeString>& value, TCommandLine& commandLine) {
  // Required options always arrive with a value from ReadLong or ReadShort, so the dereferences
  // below hold; Help, Version and Sync get none.
  switch (option.Id) {
  case TOptionId::Help:
    commandLine.ShowHelp = true;
    break;
  case TOptionId::Version:
    commandLine.ShowVersion = true;
    break;
  case TOptionId::Sync:
    commandLine.Sync = true;
    break;
  case TOptionId::Postfix:
    // An empty postfix passes here; ParseCommandLine refuses it unless -o names a folder.
    if (NativeString problem = PostfixProblem(*value); !problem.empty()) return problem;
    commandLine.Postfix = *value;
    break;
  case TOptionId::OutputDir:
    if (value->empty()) return NATIVE("--output-dir needs a folder");
    commandLine.OutputFolder = *value;
    break;
  case TOptionId::Stats:
    // No value means text. A value comes only after "=", since an optional value never takes the
    // next argument, so "--stats json" leaves json as a file.
    if (!value || *value == NATIVE("text"))
      commandLine.Stats = TStatsForm::Text;
    else if (*value == NATIVE("json"))
      commandLine.Stats = TStatsForm::Json;
    else
      return NATIVE("--stats takes text or json, not: ") + *value;
    break;
  case TOptionId::Rejects:
    if (value->empty()) return NATIVE("--rejects needs a file");
    commandLine.RejectsPath = *value;
    break;
  }
  return {};
}

// Reads the arguments one after another; the value of an option may take
// the next one.
class TArgumentReader {
public:
  TArgumentReader(const std::vector<NativeString>& arguments, TCommandLine& commandLine)
      : FArguments(arguments), FCommandLine(commandLine) {}

  NativeString ReadAll() {
    bool optionsEnded = false;
    // FNext is also advanced by the readers when a value takes the next argument, so that argument
    // is not read again as a file or an option.
    for (; FNext < FArguments.size();) {
      const NativeString& argument = FArguments[FNext++];
      NativeString problem;
      // After "--", a lone "-" and any argument not starting with "-" are files; an empty argument
      // is refused rather than kept as a file.
      if (optionsEnded || argument.size() < 2 || argument.front() != NATIVE('-')) {
        if (argument.empty()) return NATIVE("an empty argument names no file");
        FCommandLine.Files.push_back(argument);
      } else if (argument == NATIVE("--")) {
        // Every later argument, even another "--", is a file.
        optionsEnded = true;
      } else if (argument[1] == NATIVE('-')) {
        problem = ReadLong(NativeStringView(argument).substr(2));
      } else {
        problem = ReadShort(NativeStringView(argument).substr(1));
      }
      if (!problem.empty()) return problem;
    }
    return {};
  }

private:
  NativeString ReadLong(NativeStringView body) {
    // npos when there is no "=", and substr then keeps the whole body as the name.
    const std::size_t equals = body.find(NATIVE('='));
    NativeString problem;
    const TOption* option = FindLongOption(body.substr(0, equals), problem);
    if (!option) return problem;
    const NativeString spelling = Joined({NATIVE("--"), option->Name});
    std::optional<NativeString> value;
    if (equals != NativeStringView::npos) {
      if (option->Value == TValue::None) return spelling + NATIVE(" takes no value");
      value = NativeString(body.substr(equals + 1));
    } else if (option->Value == TValue::Required) {
      if (FNext == FArguments.size()) return Joined({spelling, NATIVE(" needs "), option->ValueNeeded});
      value = FArguments[FNext++];
    }
    return Apply(*option, value, FCommandLine);
  }

  NativeString ReadShort(NativeStringView letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const TOption* option = FindShortOption(letters[i]);
      if (!option) return Joined({NATIVE("unknown option: -"), letters.substr(i, 1)});
      std::optional<NativeString> value;
      // A letter that takes a value consumes the rest of the group: "-hoDIR" sets help and takes
      // DIR as the folder, and "-oh" takes "h" as the folder.
      if (option->Value == TValue::Required) {
        if (i + 1 < letters.size()) {
          value = NativeString(letters.substr(i + 1));
        } else {
          if (FNext == FArguments.size())
            return Joined({NATIVE("-"), letters.substr(i, 1), NATIVE(" needs "), option->ValueNeeded});
          value = FArguments[FNext++];
        }
        return Apply(*option, value, FCommandLine);
      }
      if (NativeString problem = Apply(*option, value, FCommandLine); !problem.empty()) return problem;
    }
    return {};
  }

  const std::vector<NativeString>& FArguments;
  TCommandLine& FCommandLine;
  // Index of the next argument to read, shared with the value-taking branches.
  std::size_t FNext = 0;
};

}  // namespace

NativeString ParseCommandLine(const std::vector<NativeString>& arguments, TCommandLine& commandLine) {
  if (NativeString problem = TArgumentReader(arguments, commandLine).ReadAll(); !problem.empty()) return problem;
  // Help or version needs no files, so the checks below are skipped.
  if (commandLine.ShowHelp || commandLine.ShowVersion) return {};
  if (commandLine.Files.empty()) return NATIVE("no file named");
  if (std::count(commandLine.Files.begin(), commandLine.Files.end(), StandardStreamName) > 1)
    return NATIVE("standard input can be read only once");
  // Without a folder of their own, each output would take its input's name.
  if (commandLine.Postfix.empty() && commandLine.OutputFolder.empty())
    return NATIVE("an empty --postfix needs -o: each output would take its input's name");
  return {};
}
