#pragma once
// The order in which an output is started and committed, the same on every
// system: OutputFilePosix.cpp and OutputFileWin32.cpp supply the steps.
//
// Whatever stands at the output's path is checked as an earlier output, at
// the start and again at the commit, so that an output that appeared during
// the run is never replaced unchecked. The temporary lies beside the output
// where a file may be created there, so that it can take the output's name;
// an earlier output with other hard links, or in a folder that takes no new
// file, is written over in place instead.

#include <span>

#include "OutputFile.h"

enum class TFoundOutput {
  Nothing,       // no file at the path
  Refused,       // one that may not be replaced (read only, the input, no plain file)
  OneLink,       // an earlier output that may be replaced
  SeveralLinks,  // one with other hard links, which are to see the new output
};

enum class TCreated { Done, Refused, Failed };  // Refused: the folder takes no new file

class TOutputSteps {
public:
  // What stands at the output's path now, kept open for the steps below.
  virtual TFoundOutput Examine() = 0;
  // Closes what Examine kept open once it is made: the commit examines the
  // path again, and meanwhile a program that shares only reading may open
  // the earlier output.
  virtual TCreated CreateTemporaryBeside() = 0;
  // In the system's temporary folder, for an output written over in place.
  virtual bool CreateSystemTemporary() = 0;
  virtual bool IsTemporaryBeside() const = 0;
  // Gives the temporary the output's name, where nothing may stand; appeared
  // tells a failure because something stands there now.
  virtual bool PlaceNew(bool& appeared) = 0;
  // Renames the temporary over the examined earlier output.
  virtual bool Replace() = 0;
  // Writes the temporary's bytes over the examined earlier output (see
  // WriteOverKeeping).
  virtual bool WriteOver() = 0;

protected:
  ~TOutputSteps() = default;
};

// Examines the path and makes the temporary; false when no output can be
// written there.
bool StartOutput(TOutputSteps& steps);
bool CommitOutput(TOutputSteps& steps);

// Writes source's bytes over earlier in place. Before the first byte of
// earlier changes, its bytes are copied into kept and its room grows to the
// new size; a step that fails afterwards puts the kept bytes back. The buffer
// is the caller's, so that nothing is allocated once earlier has changed.
bool WriteOverKeeping(const TOutputCalls& calls, TFileHandle earlier, TFileHandle source, TFileHandle kept,
                      std::span<char> buffer);
