#include "CheckSentence.h"

bool CheckSentence(std::string_view candidate) {
  const auto field = FindChecksumField(candidate);
  // The first character, normally "$", is never part of the sum.
  if (!field) return false;
  const std::string_view covered = field->StarIndex > 1 ? candidate.substr(1, field->StarIndex - 1)
                                                        : std::string_view();
  return XorOfBytes(covered) == field->Value;
}
