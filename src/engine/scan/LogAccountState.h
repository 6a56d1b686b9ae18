#pragma once
// The account that the scan keeps of its input (LogAccount.h), carried from
// block to block: where the scan stands in the input and in its lines, and
// the line it is in. The kernel's accounting form (TLogAccounting,
// ScanKernelAccounting.h) writes it at the points where the scan keeps or
// rejects a line; the plain scan never touches it.

#include <cstdint>
#include <string>
#include <string_view>

#include "LogAccount.h"

struct TLogAccountState {
  TLogAccountState(TLogAccount& account, TRejectSink* rejects) : Account(account), Rejects(rejects) {}

  TLogAccount& Account;
  TRejectSink* Rejects;        // takes every line not kept, when there is one
  std::uint64_t Scanned = 0;   // the bytes before the block being scanned
  std::uint64_t LineEnds = 0;  // before the position counted to, CR LF one
  bool AfterCr = false;        // the byte before the block is a CR

  // The line from its first "$" on, while its end is still to come.
  bool InLine = false;
  bool Cut = false;       // the length limit cut its candidate
  bool Numbered = false;  // Spot.Line is known: lines are numbered only where needed
  TLineSpot Spot;
  std::uint64_t LineNonPrintable = 0;  // of the blocks before

  bool InputEnded = false;

  std::string Uncollected;  // room for a line that the scan passed over

  // Closes the line that reached its end (of the block at lineEnd): its
  // bytes, whose nonPrintable are of this block.
  void CloseLine(std::uint64_t lineEnd, std::uint64_t nonPrintable) {
    InLine = false;
    Account.NonPrintableBytes += LineNonPrintable + nonPrintable;
    Account.CandidateBytes += lineEnd - Spot.Offset - LineNonPrintable - nonPrintable;
  }

  void Reject(TRejectReason reason, std::string_view candidate) {
    Account.CountRejected(reason, Spot);
    if (Rejects) Rejects->Take({Spot, reason, candidate});
  }

  // The input has ended; a line still open had no line end, and candidate
  // is what the scan kept of it.
  void EndInput(std::string_view candidate) {
    if (InLine) {
      CloseLine(Scanned, 0);
      Reject(TRejectReason::Unended, candidate);
    }
    Account.InputBytes = Scanned;
    InputEnded = true;
  }
};
