#pragma once
// The line rules restated as plainly as possible, over a whole buffer, with
// positions counted from 1 as a reader of the rules counts them. The fuzz
// targets compare the engine with this; any difference is a crash.

#include <string>
#include <string_view>
#include <vector>

namespace Reference {

inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

inline unsigned HexValue(std::string_view digits) {
  return static_cast<unsigned>(std::stoul(std::string(digits), nullptr, 16));
}

inline bool CheckSentence(std::string_view s) {
  const std::size_t length = s.size();
  if (length < 5) return false;
  std::size_t p = 0;  // position of the first "*" at length - 4 or later
  for (std::size_t position = length - 4; position <= length; ++position)
    if (s[position - 1] == '*') {
      p = position;
      break;
    }
  if (p == 0) return false;
  unsigned sum = 0;
  for (std::size_t position = 2; position <= p - 1; ++position) sum ^= static_cast<unsigned char>(s[position - 1]);
  std::string piece(s.substr(p, 2));
  while (!piece.empty() && static_cast<unsigned char>(piece.front()) <= 32) piece.erase(0, 1);
  while (!piece.empty() && static_cast<unsigned char>(piece.back()) <= 32) piece.pop_back();
  if (piece.empty()) return false;
  for (char c : piece)
    if (!IsHexDigit(c)) return false;
  return HexValue(piece) == sum;
}

inline bool IsSentence(std::string_view s) {
  return s.size() >= 10 && (s[1] == 'G' || s[1] == 'B') && s[6] == ',' && CheckSentence(s);
}

// Every sentence of the buffer, line by line; a last line without a line end
// does not count.
inline std::vector<std::string> Sentences(std::string_view data) {
  std::vector<std::string> sentences;
  std::string line;
  for (char c : data) {
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    const std::size_t dollar = line.find('$');
    std::string candidate;
    if (dollar != std::string::npos)
      for (char kept : line.substr(dollar))
        if (static_cast<unsigned char>(kept) >= 32 && static_cast<unsigned char>(kept) <= 126) candidate += kept;
    for (std::size_t q = 0; q < candidate.size(); ++q)
      if (candidate[q] == '$' && IsSentence(std::string_view(candidate).substr(q))) {
        sentences.push_back(candidate.substr(q));
        break;
      }
    line.clear();
  }
  return sentences;
}

}  // namespace Reference
