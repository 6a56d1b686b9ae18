#include "output/OutputChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(OutputChunk, HoldsEverySentenceWithItsLineEndEvenPastItsSize) {
  TOutputChunk chunk("preamble\n");
  const std::string sentence(1000, 'x');
  std::string expected = "preamble\n";
  while (expected.size() <= 2 * TOutputChunk::Size) {
    chunk.Append(sentence);
    expected += sentence + "\r\n";
  }
  EXPECT_FALSE(chunk.Fits(sentence));
  EXPECT_EQ(chunk.Bytes(), expected);

  TOutputChunk taken(std::move(chunk));
  EXPECT_EQ(taken.Bytes(), expected);
  EXPECT_TRUE(chunk.Empty());
  chunk.Append("$GPGGA*00");
  EXPECT_EQ(chunk.Bytes(), "$GPGGA*00\r\n");
}

TEST(OutputChunk, FitsUpToItsSizeAndKeepsNothingWhenCleared) {
  TOutputChunk chunk;
  const std::string sentence(TOutputChunk::Size / 2 - 2, 'x');
  EXPECT_TRUE(chunk.Fits(sentence));
  chunk.Append(sentence);
  EXPECT_TRUE(chunk.Fits(sentence));
  chunk.Append(sentence);
  EXPECT_EQ(chunk.Bytes().size(), TOutputChunk::Size);
  EXPECT_FALSE(chunk.Fits(""));
  chunk.Clear();
  EXPECT_TRUE(chunk.Empty());
  EXPECT_EQ(chunk.Bytes(), "");
}

// Every length across the copy's 16-byte steps and its limits, each byte
// telling its place, so that a step that lands one off shows.
TEST(OutputChunk, CopiesSentencesOfEveryLengthExactly) {
  TOutputChunk chunk;
  std::string expected;
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string sentence(length, ' ');
    for (std::size_t i = 0; i < length; ++i) sentence[i] = static_cast<char>('!' + (i + length) % 90);
    chunk.Append(sentence);
    expected += sentence + "\r\n";
  }
  EXPECT_EQ(chunk.Bytes(), expected);
}
