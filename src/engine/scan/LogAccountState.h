#pragma once
// The account that the scan keeps of its input (LogAccount.h), carried from
// block to block: where the scan stands in the input and in its lines, and
// the line it is in. The kernel's accounting form (TLogAccounting,
// ScanKernelAccounting.h) writes it at the points where the scan keeps or
// rejects a line; the plain scan never touches it.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "LogAccount.h"

// The line of a spot whose number is not counted yet; lines count from 1.
inline constexpr std::uint64_t Unnumbered = 0;

struct TLogAccountState {
  TLogAccountState(TLogAccount& account, TRejectSink* rejects) : Account(account), Rejects(rejects) {}

  TLogAccount& Account;
  TRejectSink* Rejects;        // takes every line not kept, when there is one
  std::uint64_t Scanned = 0;   // the bytes before the block being scanned
  std::uint64_t LineEnds = 0;  // before the block being scanned, CR LF one
  bool AfterCr = false;        // the byte before the block is a CR

  // The line from its first "$" on, while its end is still to come.
  bool InLine = false;
  bool Cut = false;                    // the length limit cut its candidate
  TLineSpot Spot;                      // its Line Unnumbered until needed: lines are numbered only where needed
  std::uint64_t LineNonPrintable = 0;  // of the blocks before
  // The line's printable bytes behind its last one that is not printable,
  // NoRemoval while it has none: a kept sentence longer than this lost bytes.
  static constexpr std::uint64_t NoRemoval = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t PrintableBehind = NoRemoval;
  // The line's bytes of the blocks before, for the list of rejects.
  std::string Raw;
  bool RawLong = false;  // they ran beyond MaxRawLength

  // The rejected lines since the last kept one, and where they began.
  std::uint64_t RunLines = 0;
  TLineSpot RunFirst;

  // The stretch since the last kept line: where it begins, and the line
  // ends before it once the count has passed it.
  std::uint64_t StretchFrom = 0;
  std::uint64_t StretchLineEnds = 0;
  bool StretchCounted = false;
  // The kept line ended with a CR as its block did: an LF that begins the
  // next block is its line end's too.
  bool StretchAfterCr = false;
  bool AfterLineEnd = false;  // the byte before the block is a CR or LF

  // A line that begins with "!", while its end is still to come: its first
  // and its last bytes, which decide its shape, and whether it has held
  // only printable bytes and no "$" so far.
  bool InEncapsulated = false;
  bool EncapsulatedClean = false;
  std::string EncapsulatedEnds;  // the first SentenceHeadLength bytes and the last ChecksumFieldReach

  bool InputEnded = false;

  std::string Uncollected;  // room for a line that the scan passed over

  // Closes the line that reached its end (of the block at lineEnd): its
  // bytes, whose nonPrintable are of this block.
  void CloseLine(std::uint64_t lineEnd, std::uint64_t nonPrintable) {
    InLine = false;
    Account.NonPrintableBytes += LineNonPrintable + nonPrintable;
    Account.CandidateBytes += lineEnd - Spot.Offset - LineNonPrintable - nonPrintable;
  }

  void AppendRaw(std::string_view bytes) {
    const std::size_t room = MaxRawLength - Raw.size();
    if (bytes.size() > room) RawLong = true;
    Raw.append(bytes.substr(0, room));
  }

  // The open line's raw bytes, when the blocks before hold all of them.
  TRawBytes RawOfBlocksBefore() const { return {Raw, !Cut && !RawLong}; }

  // The open line, numbered, gave no sentence; raw matters only with rejects.
  void Reject(TRejectReason reason, std::string_view candidate, TRawBytes raw) {
    const auto index = static_cast<std::size_t>(reason);
    Account.CountRejected(reason, Spot);
    Account.Last[index] = Spot;
    Account.RejectedAddresses[index].Add(RejectedAddressOf(candidate, Cut));
    if (RunLines++ == 0) {
      ++Account.Runs.Count;
      RunFirst = Spot;
    }
    if (RunLines > Account.Runs.LongestLines) {
      Account.Runs.LongestLines = RunLines;
      Account.Runs.Longest = RunFirst;
    }
    if (Rejects) Rejects->Take({Spot, reason, candidate, raw});
  }

  // The input has ended; a line still open had no line end, and candidate
  // is what the scan kept of it. The stretch since the last kept line ends
  // with the input; every line end before it is counted.
  void EndInput(std::string_view candidate) {
    if (InLine) {
      CloseLine(Scanned, 0);
      Reject(TRejectReason::Unended, candidate, RawOfBlocksBefore());
    }
    InEncapsulated = false;  // a line without its line end is no sentence
    const std::uint64_t bytes = Scanned - StretchFrom;
    if (bytes > Account.Stretch.Bytes)
      Account.Stretch = {bytes, LineEnds - StretchLineEnds + (AfterLineEnd ? 0 : 1), StretchFrom, 0};
    Account.InputBytes = Scanned;
    InputEnded = true;
  }
};
