#include "SentenceList.h"

#include <algorithm>

namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20;
constexpr std::string_view LineEnd = "\r\n";

}  // namespace

TSentenceList::TSentenceList(std::string_view preamble) {
  FChunks.emplace_back().reserve(ChunkSize);
  FChunks.back().append(preamble);
}

void TSentenceList::Append(std::string_view sentence) {
  const std::size_t needed = sentence.size() + LineEnd.size();
  if (FChunks.back().capacity() - FChunks.back().size() < needed)
    FChunks.emplace_back().reserve(std::max(ChunkSize, needed));
  FChunks.back() += sentence;
  FChunks.back() += LineEnd;
  ++FCount;
}
