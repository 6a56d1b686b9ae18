// The checksum test on any text: never fails, and agrees with the plain rules.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ReferenceRules.h"
#include "scan/CheckSentence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view candidate(reinterpret_cast<const char*>(data), size);
  if (CheckSentence(candidate) != Reference::CheckSentence(candidate)) std::abort();
  return 0;
}
