#pragma once
// The files one run of the console tool has made, so that no two results of
// it end in one file: two inputs of one name with -o, or an output that
// would take the rejects list's place. A file counts as the same by its
// path and by its identity (FileIdentity.h), so another name of it is seen
// as well.

#include <map>
#include <optional>

#include "FileIdentity.h"
#include "system/NativeText.h"

class TRunResults {
public:
  // path holds a result of the run, described as owner ("the rejects list",
  // "the output of a.log").
  void Add(const NativeString& path, const NativeString& owner);

  // What the file at path already holds of this run; nothing when it holds
  // none of its results.
  std::optional<NativeString> OwnerOf(const NativeString& path) const;

private:
  std::map<NativeString, NativeString> FByPath;  // absolute and without ".."
  std::map<TFileIdentity, NativeString> FByIdentity;
};

// path absolute and without "." and "..": two spellings of one path match.
NativeString NormalPath(const NativeString& path);
