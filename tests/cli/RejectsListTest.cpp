// The lines of the rejects list: a line's raw bytes beside its candidate,
// the checksum over them where it differs, and the repaired sentences.
#include <gtest/gtest.h>

#include <string>

#include "RejectsList.h"

namespace {

using namespace std::string_literals;

struct TRejectCase {
  const char* Legend;
  TRejectReason Reason;
  std::string Candidate;
  std::string Raw;
  bool RawWhole;
  std::string Listed;  // behind "line\toffset\t"
};

const std::string Long = "$GPGGA," + std::string(90, '1');

const TRejectCase RejectCases[] = {
    {"printable: no raw bytes", TRejectReason::WrongChecksum, "$GPGGA,1*4C", "$GPGGA,1*4C", true,
     "wrong_checksum\t$GPGGA,1*4C\twritten 4C, computed 4B"},
    {"a digit flipped into a control byte: one bit from the written sum over the raw bytes",
     TRejectReason::WrongChecksum, "$GPGGA,1*79", "$GPGGA,1\x12*79", true,
     "wrong_checksum\t$GPGGA,1*79\twritten 79, computed 4B, over the raw bytes 59\traw $GPGGA,1\\x12*79"},
    {"removed bytes behind the star leave the sum as it is", TRejectReason::WrongChecksum, "$GPGGA,1*4C",
     "$GPGGA,1*4\xff"s + "C", true, "wrong_checksum\t$GPGGA,1*4C\twritten 4C, computed 4B\traw $GPGGA,1*4\\xFFC"},
    {"a backslash, a TAB and a NUL", TRejectReason::Short, "$G\\P", "$G\\\t\0P"s, true,
     "short\t$G\\P\traw $G\\\\\\x09\\x00P"},
    {"a cut line: its first 64 bytes", TRejectReason::Cut, "", Long, false,
     "cut\t\tfirst 64 bytes " + Long.substr(0, 64)},
};

TEST(RejectsList, ListsTheRawBytesWhereTheyDifferFromTheCandidate) {
  for (const TRejectCase& c : RejectCases) {
    const TRejectedLine line{{3, 40, 0}, c.Reason, c.Candidate, {c.Raw, c.RawWhole}};
    EXPECT_EQ(RejectLine(line), "3\t40\t" + c.Listed) << c.Legend;
  }
}

TEST(RejectsList, MarksARepairedSentenceAsItsOwnKind) {
  const std::string raw = "$GPGGA,"s + std::string(3, '\0') + "\x85\xff*7A";
  EXPECT_EQ(RepairedLine({{18, 1380, 0}, "$GPGGA,*7A", {raw, true}}),
            "18\t1380\trepaired\t$GPGGA,*7A\traw $GPGGA,\\x00\\x00\\x00\\x85\\xFF*7A");
}

}  // namespace
