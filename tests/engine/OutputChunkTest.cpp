#include "OutputChunk.h"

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
