// The output-path rule on any path: the postfix is inserted exactly once,
// before an extension that holds no separator, and the name is what follows
// the last separator.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "system/FileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const std::string postfix = "_T";
  const std::string output = OutputPath(path, postfix);
  if (output.size() != path.size() + postfix.size()) std::abort();

  // Where the postfix went: the last dot with no separator behind it, or the end.
  const std::size_t dot = path.rfind('.');
  std::size_t insert = path.size();
  if (dot != std::string::npos && path.find_first_of("\\:/", dot) == std::string::npos) insert = dot;
  if (output != path.substr(0, insert) + postfix + path.substr(insert)) std::abort();

  const std::string name = ExtractFileName(path);
  const std::size_t separator = path.find_last_of("\\:/");
  if (name != (separator == std::string::npos ? path : path.substr(separator + 1))) std::abort();
  return 0;
}
