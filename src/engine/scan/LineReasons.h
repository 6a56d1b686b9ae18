#pragma once
// Why an examined line (one that holds a "$") was not kept: the first rule
// of SentenceRules.h its whole candidate fails, in the order the rules are
// tested, or what happened to the line before it could be examined. A line
// not kept is rejected: cut, when the length limit cut it, or else dropped,
// for any of the other reasons.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class TRejectReason : unsigned char {
  Short,          // fewer than ten characters
  Talker,         // second character not "G" or "B"
  Comma,          // seventh character not ","
  NoChecksum,     // no "*" among the last five characters
  BadDigits,      // behind the "*" no one or two hexadecimal digits, blanks trimmed
  WrongChecksum,  // the digits are not the exclusive-or of the characters
  Unended,        // the input ended before the line did
  Cut,            // cut at the length limit, and no tail of it was kept
};

inline constexpr std::size_t RejectReasonCount = 8;

// Every reason, in the order above.
inline constexpr std::array<TRejectReason, RejectReasonCount> RejectReasons = {
    TRejectReason::Short,     TRejectReason::Talker,        TRejectReason::Comma,   TRejectReason::NoChecksum,
    TRejectReason::BadDigits, TRejectReason::WrongChecksum, TRejectReason::Unended, TRejectReason::Cut};

// "short", "talker", "comma", "no_checksum", "bad_digits", "wrong_checksum",
// "unended", "cut": the names of the reports.
std::string_view RejectReasonName(TRejectReason reason);

// The first rule that candidate, the printable bytes of a line from its
// first "$", fails; nothing when it is a sentence.
std::optional<TRejectReason> FirstRuleFailed(std::string_view candidate);

// The checksum a candidate carries and the one its characters give, where
// its checksum field can be read.
struct TChecksumPair {
  unsigned Written;
  unsigned Computed;
};
std::optional<TChecksumPair> ChecksumPairOf(std::string_view candidate);

// The checksum of the same characters with the bytes that are not printable
// among them, which the candidate lost: raw is the line as it stood in the
// input from the candidate's "$". Where a flipped bit made a control byte of
// a character, this one is a bit away from the written one.
std::optional<unsigned> RawChecksumOf(std::string_view candidate, std::string_view raw);
