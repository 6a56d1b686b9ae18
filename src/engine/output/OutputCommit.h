#pragma once
// The order in which an output is started and committed, the same on every
// system: OutputFilePosix.cpp and OutputFileWin32.cpp supply the steps, as a
// TSteppedOutputFile each.
//
// Whatever stands at the output's path is checked as an earlier output, at
// the start and again at the commit, so that an output that appeared during
// the run is never replaced unchecked. The temporary lies beside the output
// where a file may be created there, so that it can take the output's name;
// an earlier output with other hard links, or in a folder that takes no new
// file, is written over in place instead.

#include <memory>
#include <span>

#include "OutputFile.h"
#include "system/NativeText.h"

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
  // tells a failure because something stands there now. A step that fails
  // after the naming takes the name away again. A new output needs no wait
  // for the disk, since a crash then loses nothing the input cannot give
  // again, unless SyncOutputs asks for it.
  virtual bool PlaceNew(bool& appeared) = 0;
  // Renames the temporary over the examined earlier output, only once the
  // new one is on the disk.
  virtual bool Replace() = 0;
  // Writes the temporary's bytes over the examined earlier output (see
  // WriteOverKeeping): its name, permissions (on Windows its attributes) and
  // links stay.
  virtual bool WriteOver() = 0;

protected:
  ~TOutputSteps() = default;
};

bool CommitOutput(TOutputSteps& steps);

// An output file over one system's steps; CreateOutputFile starts it.
class TSteppedOutputFile : public TOutputFile, protected TOutputSteps {
public:
  bool Commit() final { return CommitOutput(*this); }

  // Examines the path and makes the temporary; false when no output can be
  // written there.
  bool Start();

protected:
  bool IsTemporaryBeside() const final { return FBeside; }

private:
  bool FBeside = false;  // the temporary lies in the output's folder
};

// The system's output file for path, not started yet; nothing where path
// names no file that could be one.
std::unique_ptr<TSteppedOutputFile> CreateSystemOutputFile(const NativeString& path, TFileHandle input,
                                                           const TOutputCalls& calls);

// What the temporary names beside an output are made from: a number made
// from the output's own name, so that a later run of the same output knows
// the temporaries a killed run left; short, whatever the output's name.
NativeString TemporaryKey(NativeStringView outputName);

// How a try of one temporary name went.
enum class TNameTried { Made, Taken, Failed };

// Tries the temporary names in turn, numbered from 0, until tryName makes
// one or fails for another reason than a taken name; false then, or when
// each was taken. Each system's temporary names are short, so that they
// never make a path too long that the output's path fits.
template <class TTryName>
bool TryTemporaryNames(TTryName tryName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    switch (tryName(attempt)) {
    case TNameTried::Made:
      return true;
    case TNameTried::Failed:
      return false;
    case TNameTried::Taken:
      break;
    }
  }
  return false;
}

// Writes source's bytes over earlier in place. Before the first byte of
// earlier changes, its bytes are copied into kept and its room grows to the
// new size; a step that fails afterwards puts the kept bytes back. The buffer
// is the caller's, so that nothing is allocated once earlier has changed.
bool WriteOverKeeping(const TOutputCalls& calls, TFileHandle earlier, TFileHandle source, TFileHandle kept,
                      std::span<char> buffer);
