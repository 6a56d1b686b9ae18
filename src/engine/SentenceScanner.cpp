#include "SentenceScanner.h"

#include "FileNames.h"

TFileHandle InputFile;
bool InputEnded = true;
std::uint64_t InputSize = 0;
std::uint64_t BytesRead = 0;
unsigned char ReadBuffer[ReadBufferSize];
std::size_t BufferCount = 0;
std::size_t BufferPos = 0;

EInOutError::EInOutError(unsigned long errorCode)
    : std::runtime_error("File read error " + std::to_string(errorCode)), ErrorCode(errorCode) {}

namespace {

// Reads the next block; false at the end of the input.
bool FillReadBuffer(TFileHandle input) {
  unsigned long errorCode = 0;
  const auto delivered = ReadFileBlock(input, ReadBuffer, ReadBufferSize, errorCode);
  if (!delivered) throw EInOutError(errorCode);
  BufferCount = *delivered;
  BufferPos = 0;
  BytesRead += *delivered;
  return *delivered > 0;
}

}  // namespace

bool OpenInputFile(const NativeString& path) {
  BufferCount = 0;
  BufferPos = 0;
  InputEnded = true;
  // A NUL would cut the name short and open some other file.
  if (path.empty() || PathLength(path) > MaxInputPathLength || path.find(NativeChar{0}) != NativeString::npos)
    return false;
  std::uint64_t size = 0;
  const auto file = OpenFileForReading(path, size);
  if (!file) return false;
  InputFile = *file;
  InputSize = size;
  BytesRead = 0;
  InputEnded = false;
  return true;
}

void ReadSentence(TFileHandle input, std::string& sentence) {
  sentence.clear();
  for (;;) {
    if (BufferPos >= BufferCount && !FillReadBuffer(input)) {
      InputEnded = true;
      sentence.clear();  // a line without a line end is dropped
      return;
    }
    if (ScanReadBuffer(sentence)) return;
  }
}
