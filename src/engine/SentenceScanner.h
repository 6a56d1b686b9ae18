#pragma once
// Reads one input file in 4096-byte blocks and hands out, one call at a
// time, the sentences it accepts. Its state exists once, for one input.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FileAccess.h"
#include "NativeText.h"

inline constexpr std::size_t ReadBufferSize = 4096;

// Paths of 260 characters and more are refused, as Windows refuses them
// without long-path support.
inline constexpr std::size_t MaxInputPathLength = 259;

// A sentence is at most this long. In a longer line only the tails that
// begin within this distance of the line end are examined, which bounds the
// memory a line without line ends can take.
inline constexpr std::size_t MaxSentenceLength = std::size_t{1} << 20;

extern TFileHandle InputFile;
extern bool InputEnded;  // failed to open, or read to its end
extern std::uint64_t InputSize;
extern std::uint64_t BytesRead;  // whole blocks, so it runs ahead by less than one block
extern unsigned char ReadBuffer[ReadBufferSize];
extern std::size_t BufferCount;  // bytes the last block read delivered
extern std::size_t BufferPos;    // index of the next byte to examine

// A block read that the system reported as failed.
class EInOutError : public std::runtime_error {
public:
  explicit EInOutError(unsigned long errorCode);
  unsigned long ErrorCode;
};

// Opens path as the scanner's input and resets the scanner. Never raises;
// false (with InputEnded set) when the file cannot be opened.
bool OpenInputFile(const NativeString& path);

// Scans ReadBuffer from BufferPos on, collecting the current line into
// candidate. True when candidate has become an accepted sentence (BufferPos
// then follows its line end); false when the buffer is used up.
bool ScanReadBuffer(std::string& candidate);

// Puts the next accepted sentence into sentence. At the end of the input
// sentence is empty and InputEnded is set. Raises EInOutError when a block
// read fails.
void ReadSentence(TFileHandle input, std::string& sentence);
