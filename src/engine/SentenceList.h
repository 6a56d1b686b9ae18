#pragma once
// The sentences of one input as the output's bytes, each followed by CR LF,
// held in large chunks: no allocation per sentence and no copying as the
// list grows, however long the input.

#include <string>
#include <string_view>
#include <vector>

class TSentenceList {
public:
  explicit TSentenceList(std::string_view preamble);

  void Append(std::string_view sentence);
  int Count() const { return FCount; }

  // The output's bytes, in order.
  const std::vector<std::string>& Chunks() const { return FChunks; }

private:
  void StartChunk(std::size_t needed);

  std::vector<std::string> FChunks;
  int FCount = 0;
};
