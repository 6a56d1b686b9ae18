/*
 * Tests a candidate's checksum by comparing its field's value with the exclusive-or of the text
 * ChecksummedText gives before the star.
 */
#include "CheckSentence.h"

bool CheckSentence(std::string_view candidate) {
  const auto field = FindChecksumField(candidate);
  // A missing or malformed field fails the test before any byte is summed.
  return field && XorOfBytes(ChecksummedText(candidate, field->StarIndex)) == field->Value;
}
