#pragma once
// A chunk of an output's bytes: sentences, each followed by CR LF. Its memory
// is taken at the first byte and kept when the chunk is emptied, and a
// sentence goes in with one copy, as this runs for every sentence found.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

class TOutputChunk {
public:
  // What a chunk holds before it is handed on: large enough that a write call
  // is cheap beside its bytes, small enough that two chunks stay in the
  // processor's cache.
  static constexpr std::size_t Size = std::size_t{1} << 20;

  TOutputChunk() = default;
  explicit TOutputChunk(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
  }
  // A chunk moved from is left empty, with no memory.
  TOutputChunk(TOutputChunk&& other) noexcept
      : FBytes(std::move(other.FBytes)),
        FCapacity(std::exchange(other.FCapacity, 0)),
        FUsed(std::exchange(other.FUsed, 0)) {}
  TOutputChunk& operator=(TOutputChunk&& other) noexcept {
    FBytes = std::move(other.FBytes);
    FCapacity = std::exchange(other.FCapacity, 0);
    FUsed = std::exchange(other.FUsed, 0);
    return *this;
  }

  // Whether the sentence still fits within limit bytes.
  bool Fits(std::string_view sentence, std::size_t limit = Size) const {
    return FUsed + sentence.size() + LineEnd.size() <= limit;
  }

  // Adds the sentence and its line end. A chunk takes more than Size rather
  // than lose a byte; a caller that hands it on when a sentence no longer
  // fits keeps its memory at Size.
  void Append(std::string_view sentence) {
    char* out = Reserve(sentence.size() + LineEnd.size());
    CopySentence(out, sentence);
    std::memcpy(out + sentence.size(), LineEnd.data(), LineEnd.size());
  }

  std::string_view Bytes() const { return {FBytes.get(), FUsed}; }
  bool Empty() const { return FUsed == 0; }
  void Clear() { FUsed = 0; }

private:
  static constexpr std::string_view LineEnd = "\r\n";

  // A sentence of usual length is copied in 16-byte steps, the last one
  // ending with it, without a call: the runtime's memcpy is a call into a
  // library, which under Wine is its own slower one.
  static void CopySentence(char* out, std::string_view sentence) {
    const std::size_t size = sentence.size();
    if (size < Step || size > 8 * Step) {
      std::memcpy(out, sentence.data(), size);
      return;
    }
    for (std::size_t done = 0; done + Step < size; done += Step) std::memcpy(out + done, sentence.data() + done, Step);
    std::memcpy(out + size - Step, sentence.data() + size - Step, Step);
  }
  static constexpr std::size_t Step = 16;

  // Room for count more bytes, which the caller fills.
  char* Reserve(std::size_t count) {
    if (FUsed + count > FCapacity) Grow(FUsed + count);
    char* room = FBytes.get() + FUsed;
    FUsed += count;
    return room;
  }

  __attribute__((noinline)) void Grow(std::size_t needed) {
    const std::size_t capacity = std::max({needed, 2 * FCapacity, Size});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (FUsed != 0) std::memcpy(bytes.get(), FBytes.get(), FUsed);
    FBytes = std::move(bytes);
    FCapacity = capacity;
  }

  std::unique_ptr<char[]> FBytes;
  std::size_t FCapacity = 0;
  std::size_t FUsed = 0;
};
