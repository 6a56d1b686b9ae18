#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "UserInterface.h"
#include "output/SentenceWriter.h"
#include "system/NativeText.h"

// How soon a sentence of a stream reaches its output (see ConvertStream).
inline constexpr std::chrono::milliseconds StreamLatency{100};

// What ConvertFile answers: lines written when above 0.
enum : int {
  NoSentence = 0,
  AbortedByUser = -1,
  FileFailed = -2,  // the input cannot be opened or read, the output written, or memory had
};

// The report line's start for an output that could not be written; the
// console tool also tells its other streams' failures with it.
inline constexpr NativeStringView FileWriteErrorText = NATIVE("* File write error: ");

// Converts one input file into its output beside it; returns the number of
// lines written, or one of the codes above.
std::int64_t ConvertFile(TUserInterface& ui, const NativeString& path);

// The open of an input as ConvertFile shows it: the status text " name  Open"
// (name: the file name of inputPath) and a yield, then open; when that fails,
// the status text "  Can not open: name" and the report line "* Can not
// open: " + inputPath. Returns what open returns.
bool OpenReported(TUserInterface& ui, const NativeString& inputPath, const std::function<bool()>& open);

// Converts the scanner's input, already open (by OpenInputFile, or by
// UseInputFile for standard input, whose size may be unknown; see
// OpenReported), as a stream; ConvertFile is built on it, so everything the
// user sees is the same:
// - Reads until the input ends or AbortRequested is set. Sets the status
//   text " name  Reading (x%)" (name: the file name of inputPath) at the
//   first sentence of every block and after a change of DecimalSeparator
//   (another sentence of the block would show the same text), and whenever
//   the percentage has moved; yields to the user
//   interface after every sentence, after every block read without one, and
//   about every 20 ms while the input or the output waits. Every call of ui
//   is made on the calling thread.
// - createOutput is called once, at the first sentence; the sentences go into
//   that output as they are found (preamble first), and it is
//   committed only when the input has ended. On an abort, no sentence, or a
//   read, write or memory failure it is not committed.
// - Report lines: "File open: " + inputPath first, then "Completed: " +
//   outputPath + "   N lines", "* There is no effective data.", "* File
//   write error: " + outputPath, "* File read error: " + inputPath, "* Not
//   enough memory: " + inputPath. The status text is emptied after
//   "Completed".
// - Returns what ConvertFile returns. The input stays open: its opener closes
//   it.
// - The output begins with preamble (a stream of sentences goes without it).
// - An input of unknown size (InputSize 0) shows the bytes read in place of
//   the percentage; an input that may wait (a pipe, a FIFO) has each
//   sentence handed to its output within StreamLatency of the read that
//   brought its line end, whatever the input does between sentences.
// - At an abort a wait for the output is given up, and a write that it
//   holds up (a pipe whose reader reads nothing) is interrupted.
std::int64_t ConvertStream(TUserInterface& ui, const NativeString& inputPath, const NativeString& outputPath,
                           const TCreateOutput& createOutput, std::string_view preamble = OutputFilePreamble());
