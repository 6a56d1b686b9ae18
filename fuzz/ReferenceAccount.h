#pragma once
// The account of a log restated as plainly as possible from the rules, over
// a whole buffer: each line between line ends, its reason the first rule its
// candidate fails, line numbers counted as an editor counts them. The fuzz
// target and the tests compare the scan's account with this.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceRules.h"
#include "scan/LogAccount.h"

namespace Reference {

inline bool IsPrintable(char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126; }

// The first rule a candidate fails, by its report name; "" for a sentence.
inline std::string ReasonOf(std::string_view c) {
  if (c.size() < 10) return "short";
  if (c[1] != 'G' && c[1] != 'B') return "talker";
  if (c[6] != ',') return "comma";
  std::size_t p = 0;  // position, from 1, of the first "*" at length - 4 or later
  for (std::size_t position = c.size() - 4; position <= c.size(); ++position)
    if (c[position - 1] == '*') {
      p = position;
      break;
    }
  if (p == 0) return "no_checksum";
  std::string piece(c.substr(p, 2));
  while (!piece.empty() && static_cast<unsigned char>(piece.front()) <= 32) piece.erase(0, 1);
  while (!piece.empty() && static_cast<unsigned char>(piece.back()) <= 32) piece.pop_back();
  bool digits = !piece.empty();
  for (char d : piece) digits = digits && IsHexDigit(d);
  if (!digits) return "bad_digits";
  return CheckSentence(c) ? "" : "wrong_checksum";
}

inline TRejectReason ReasonNamed(const std::string& name) {
  for (const TRejectReason reason : RejectReasons)
    if (RejectReasonName(reason) == name) return reason;
  return TRejectReason::Cut;
}

struct TRejected {
  std::uint64_t Line;
  std::uint64_t Offset;
  std::string Reason;
  std::string Candidate;
  bool operator==(const TRejected&) const = default;
};

// The scan's rejects, as this restatement lists them.
class TRecordedRejects final : public TRejectSink {
public:
  void Take(const TRejectedLine& line) override {
    Lines.push_back(
        {line.Spot.Line, line.Spot.Offset, std::string(RejectReasonName(line.Reason)), std::string(line.Candidate)});
  }
  std::vector<TRejected> Lines;
};

struct TAccounted {
  TLogAccount Account;
  std::vector<TRejected> Rejects;
};

// The account of data. A candidate longer than twice maxSentence is cut;
// of a cut line only a tail of at most maxSentence characters can be kept.
inline TAccounted Account(std::string_view data, std::size_t maxSentence = std::string::npos / 4) {
  TAccounted result;
  TLogAccount& account = result.Account;
  account.InputBytes = data.size();
  std::uint64_t lineNumber = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= data.size(); ++i) {
    const bool ended = i < data.size() && (data[i] == '\r' || data[i] == '\n');
    if (i < data.size() && !ended) continue;
    const std::string_view line = data.substr(lineStart, i - lineStart);
    const std::size_t dollar = line.find('$');
    if (dollar != std::string_view::npos) {
      std::string candidate;
      for (char c : line.substr(dollar))
        if (IsPrintable(c)) candidate += c;
      account.CandidateBytes += candidate.size();
      account.NonPrintableBytes += line.size() - dollar - candidate.size();
      const bool cut = candidate.size() > 2 * maxSentence;
      std::size_t kept = std::string::npos;
      for (std::size_t q = cut ? candidate.size() - maxSentence : 0; ended && q < candidate.size(); ++q)
        if (candidate[q] == '$' && IsSentence(std::string_view(candidate).substr(q))) {
          kept = q;
          break;
        }
      if (kept != std::string::npos) {
        account.CountKept(std::string_view(candidate).substr(kept), kept != 0);
      } else {
        const std::string reason = !ended ? "unended" : cut ? "cut" : ReasonOf(candidate);
        account.CountRejected(ReasonNamed(reason), {lineNumber, lineStart + dollar, 0});
        result.Rejects.push_back({lineNumber, lineStart + dollar, reason, candidate});
      }
    }
    if (!ended) break;
    // CR LF is one line end.
    if (data[i] == '\r' || i == 0 || data[i - 1] != '\r') ++lineNumber;
    lineStart = i + 1;
  }
  return result;
}

}  // namespace Reference
