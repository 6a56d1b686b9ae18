/*
 * Names the reject reasons for the reports and tests a candidate against the sentence rules in
 * order, answering with the first it fails. The checksum helpers read the written field and
 * recompute the exclusive-or over the candidate, or over the raw line up to the same star with its
 * control bytes.
 */
#include "LineReasons.h"

#include "CheckSentence.h"
#include "PrintableBytes.h"
#include "SentenceRules.h"

std::string_view RejectReasonName(TRejectReason reason) {
  switch (reason) {
  case TRejectReason::Short:
    return "short";
  case TRejectReason::Talker:
    return "talker";
  case TRejectReason::Comma:
    return "comma";
  case TRejectReason::NoChecksum:
    return "no_checksum";
  case TRejectReason::BadDigits:
    return "bad_digits";
  case TRejectReason::WrongChecksum:
    return "wrong_checksum";
  case TRejectReason::Unended:
    return "unended";
  case TRejectReason::Cut:
    return "cut";
  }
  // Reached only by a value outside the eight listed reasons.
  return "";
}

std::optional<TChecksumPair> ChecksumPairOf(std::string_view candidate) {
  const auto field = FindChecksumField(candidate);
  if (!field) return std::nullopt;
  return TChecksumPair{field->Value, XorOfBytes(ChecksummedText(candidate, field->StarIndex))};
}

std::optional<unsigned> RawChecksumOf(std::string_view candidate, std::string_view raw) {
  const auto field = FindChecksumField(candidate);
  if (!field) return std::nullopt;
  // The star is the candidate's printable byte number StarIndex.
  std::size_t printable = 0;
  // Counts printable bytes until the star's turn: for raw "$G", byte 1, "PX*" and StarIndex 4, the
  // star is found at raw index 5.
  for (std::size_t at = 0; at != raw.size(); ++at) {
    if (!IsPrintable(static_cast<unsigned char>(raw[at]))) continue;
    if (printable++ == field->StarIndex) return XorOfBytes(ChecksummedText(raw, at));
  }
  return std::nullopt;
}

std::optional<TRejectReason> FirstRuleFailed(std::string_view candidate) {
  if (!IsLongEnough(candidate)) return TRejectReason::Short;
  if (!HasTalkerLetter(candidate)) return TRejectReason::Talker;
  if (!HasComma(candidate)) return TRejectReason::Comma;
  // A star with no readable digits behind it passes here and fails below as BadDigits.
  if (FindChecksumStar(candidate) == candidate.size()) return TRejectReason::NoChecksum;
  const auto pair = ChecksumPairOf(candidate);
  if (!pair) return TRejectReason::BadDigits;
  if (pair->Written != pair->Computed) return TRejectReason::WrongChecksum;
  return std::nullopt;
}
