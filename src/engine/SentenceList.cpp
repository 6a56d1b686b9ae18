#include "SentenceList.h"

#include <algorithm>

#include "OutputMemory.h"

namespace {

// Above the 32 MiB up to which the C library's allocator serves blocks from
// memory it has kept, so that each chunk is fresh memory of its own, given
// back when it is released; and 64 bytes short of 64 MiB, which leaves room
// for the allocator's header, so that the chunk is whole large pages.
constexpr std::size_t ChunkSize = (std::size_t{64} << 20) - 64;
constexpr std::string_view LineEnd = "\r\n";

}  // namespace

TSentenceList::TSentenceList(std::string_view preamble) {
  StartChunk(preamble.size());
  FChunks.back().append(preamble);
}

void TSentenceList::StartChunk(std::size_t needed) {
  std::string& chunk = FChunks.emplace_back();
  chunk.reserve(std::max(ChunkSize, needed));
  AdviseLargePages(chunk.data(), chunk.capacity());
}

void TSentenceList::Append(std::string_view sentence) {
  const std::size_t needed = sentence.size() + LineEnd.size();
  if (FChunks.back().capacity() - FChunks.back().size() < needed)
    StartChunk(needed);
  FChunks.back() += sentence;
  FChunks.back() += LineEnd;
  ++FCount;
}
