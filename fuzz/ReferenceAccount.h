#pragma once
// The account of a log restated as plainly as possible from the rules, over
// a whole buffer: each line between line ends, its reason the first rule its
// candidate fails, line numbers counted as an editor counts them; the runs
// of rejected lines and the stretches between kept ones found afterwards in
// the list of the lines' fates. The fuzz target and the tests compare the
// scan's account with this.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceRules.h"
#include "scan/LogAccount.h"

namespace Reference {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool IsPrintable(char c) { return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126; }

// "no_checksum" or "bad_digits" when the checksum field of c, at least
// five long, fails; "" when it can be read.
inline std::string ChecksumFieldFault(std::string_view c) {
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
  return digits ? "" : "bad_digits";
}

// The first rule a candidate fails, by its report name; "" for a sentence.
inline std::string ReasonOf(std::string_view c) {
  if (c.size() < 10) return "short";
  if (c[1] != 'G' && c[1] != 'B') return "talker";
  if (c[6] != ',') return "comma";
  if (const std::string fault = ChecksumFieldFault(c); !fault.empty()) return fault;
  return CheckSentence(c) ? "" : "wrong_checksum";
}

// A whole line shaped as an encapsulated sentence: "!" first, no "$",
// printable, and the shape of a sentence but for the talker letter.
inline bool IsEncapsulated(std::string_view line) {
  if (line.size() < 10 || line[0] != '!' || line[6] != ',') return false;
  for (char c : line)
    if (c == '$' || !IsPrintable(c)) return false;
  return ChecksumFieldFault(line).empty();
}

inline TRejectReason ReasonNamed(const std::string& name) {
  for (const TRejectReason reason : RejectReasons)
    if (RejectReasonName(reason) == name) return reason;
  return TRejectReason::Cut;
}

// A listed line: a rejected one, or a repaired one with the reason
// "repaired" and its sentence for a candidate. Raw: the line's bytes from
// its first "$", or the first 64 of them where RawWhole is false.
struct TRejected {
  std::uint64_t Line;
  std::uint64_t Offset;
  std::string Reason;
  std::string Candidate;
  std::string Raw;
  bool RawWhole;
  bool operator==(const TRejected&) const = default;
};

inline std::string RawAsListed(const TRawBytes& raw) {
  return std::string(raw.Whole ? raw.Bytes : raw.Bytes.substr(0, 64));
}

// The scan's rejects, as this restatement lists them.
class TRecordedRejects final : public TRejectSink {
public:
  void Take(const TRejectedLine& line) override {
    Lines.push_back({line.Spot.Line, line.Spot.Offset, std::string(RejectReasonName(line.Reason)),
                     std::string(line.Candidate), RawAsListed(line.Raw), line.Raw.Whole});
  }
  void TakeRepaired(const TRepairedLine& line) override {
    Repaired.push_back({line.Spot.Line, line.Spot.Offset, "repaired", std::string(line.Sentence), RawAsListed(line.Raw),
                        line.Raw.Whole});
  }
  std::vector<TRejected> Lines;
  std::vector<TRejected> Repaired;
};

// The time a kept sentence carries, told apart from the scan's reading: the
// fields split at every ",", up to the last "*".
inline std::optional<TUtcTime> TimeOf(const std::string& sentence) {
  std::vector<std::string> fields(1);
  for (char c : sentence.substr(0, sentence.rfind('*')))
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  const std::string kind = sentence.substr(3, 3);
  std::size_t index = 0;
  for (const char* name : {"RMC", "GGA", "GNS", "ZDA", "GBS", "GST", "GRS"})
    if (kind == name) index = 1;
  if (kind == "GLL") index = 5;
  if (index == 0 || index >= fields.size()) return std::nullopt;
  const std::string& f = fields[index];
  const bool fraction = f.size() > 6;
  if (f.size() < 6 || f.size() == 7 || f.size() > 13 || (fraction && f[6] != '.')) return std::nullopt;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (i != 6 && !IsDigit(f[i])) return std::nullopt;
  const int h = std::stoi(f.substr(0, 2)), m = std::stoi(f.substr(2, 2)), s = std::stoi(f.substr(4, 2));
  if (h > 23 || m > 59 || s > 60) return std::nullopt;
  const std::string thousandths = fraction ? (f.substr(7) + "00").substr(0, 3) : "0";
  TUtcTime time;
  time.Milliseconds = static_cast<std::uint32_t>(((h * 60 + m) * 60 + s) * 1000 + std::stoi(thousandths));
  std::copy(f.begin(), f.end(), time.Characters.begin());
  time.Length = static_cast<std::uint8_t>(f.size());
  return time;
}

// The times of a log, from its kept sentences and rejected lines in order.
class TTimes {
public:
  void Kept(const std::string& sentence) {
    const auto time = TimeOf(sentence);
    if (!time) return;
    if (!FTime.First) FTime.First = time;
    FTime.Last = time;
    if (!FTime.Reached) {
      FTime.Reached = time;
      return;
    }
    // Ahead by less than half a day, midnight or not; else behind.
    std::int64_t ahead = std::int64_t{time->Milliseconds} - FTime.Reached->Milliseconds;
    if (ahead < 0) ahead += 24 * 3600 * 1000;
    if (ahead == 0 || ahead >= 12 * 3600 * 1000) return;
    if (!FTime.Gap || ahead > FTime.Gap->Milliseconds)
      FTime.Gap = TTimeGap{static_cast<std::uint32_t>(ahead), *FTime.Reached};
    FTime.Reached = time;
  }
  void Rejected(const std::string& reason) {
    const auto index = static_cast<std::size_t>(ReasonNamed(reason));
    if (!FSeen[index]) FTime.ReasonFirst[index] = FTime.Last;
    FSeen[index] = true;
    FTime.ReasonLast[index] = FTime.Last;
  }
  const TLogTime& Time() const { return FTime; }

private:
  TLogTime FTime;
  std::array<bool, RejectReasonCount> FSeen{};
};

struct TAccounted {
  TLogAccount Account;
  std::vector<TRejected> Rejects;
  std::vector<TRejected> Repaired;
};

// The lines of text as an editor counts them, CR LF one line end.
inline std::uint64_t LinesIn(std::string_view text) {
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++lines;
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') ++lines;
  return lines;
}

// How an examined line ended: kept or not, where, and behind its line end.
struct TFate {
  bool Kept;
  std::uint64_t Line;
  std::uint64_t Offset;
  std::size_t Next;
};

// The runs of rejected lines and the longest stretch without a kept one,
// from the fates of the examined lines in their order.
inline void AddExtent(TLogAccount& account, const std::vector<TFate>& fates, std::string_view data) {
  for (std::size_t i = 0; i < fates.size();) {
    if (fates[i].Kept) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < fates.size() && !fates[end].Kept) ++end;
    ++account.Runs.Count;
    if (end - i > account.Runs.LongestLines) {
      account.Runs.LongestLines = end - i;
      account.Runs.Longest = {fates[i].Line, fates[i].Offset, 0};
    }
    i = end;
  }
  std::size_t from = 0;
  std::uint64_t linesBefore = 0;
  for (const TFate& fate : fates) {
    if (!fate.Kept) continue;
    if (fate.Offset - from > account.Stretch.Bytes)
      account.Stretch = {fate.Offset - from, fate.Line - 1 - linesBefore, from, 0};
    from = fate.Next;
    linesBefore = fate.Line;
  }
  if (data.size() - from > account.Stretch.Bytes)
    account.Stretch = {data.size() - from, LinesIn(data.substr(from)), from, 0};
}

// The account of data. A candidate longer than twice maxSentence is cut;
// of a cut line only a tail of at most maxSentence characters can be kept.
inline TAccounted Account(std::string_view data, std::size_t maxSentence = std::string::npos / 4) {
  TAccounted result;
  TLogAccount& account = result.Account;
  TTimes times;
  account.InputBytes = data.size();
  std::uint64_t lineNumber = 1;
  std::size_t lineStart = 0;
  std::vector<TFate> fates;
  for (std::size_t i = 0; i <= data.size(); ++i) {
    const bool ended = i < data.size() && (data[i] == '\r' || data[i] == '\n');
    if (i < data.size() && !ended) continue;
    const std::string_view line = data.substr(lineStart, i - lineStart);
    const std::size_t dollar = line.find('$');
    if (ended && IsEncapsulated(line)) {
      ++account.Encapsulated.Lines;
      account.Encapsulated.Addresses.Add(line.substr(1, 5));
    }
    if (dollar != std::string_view::npos) {
      const std::string_view raw = line.substr(dollar);
      std::string candidate;
      std::vector<std::size_t> rawIndex;  // of each byte of the candidate
      for (std::size_t r = 0; r < raw.size(); ++r)
        if (IsPrintable(raw[r])) {
          candidate += raw[r];
          rawIndex.push_back(r);
        }
      account.CandidateBytes += candidate.size();
      account.NonPrintableBytes += line.size() - dollar - candidate.size();
      const bool cut = candidate.size() > 2 * maxSentence;
      std::size_t kept = std::string::npos;
      for (std::size_t q = cut ? candidate.size() - maxSentence : 0; ended && q < candidate.size(); ++q)
        if (candidate[q] == '$' && IsSentence(std::string_view(candidate).substr(q))) {
          kept = q;
          break;
        }
      const bool rawWhole = !cut && raw.size() <= 2 * maxSentence;
      const std::string rawListed(rawWhole ? raw : raw.substr(0, 64));
      const TLineSpot spot{lineNumber, lineStart + dollar, 0};
      const std::size_t next = ended && data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n' ? i + 2 : i + 1;
      fates.push_back({kept != std::string::npos, spot.Line, spot.Offset, next});
      if (kept != std::string::npos) {
        const std::string sentence = candidate.substr(kept);
        account.CountKept(sentence, kept != 0);
        times.Kept(sentence);
        bool repaired = false;
        for (std::size_t r = rawIndex[kept]; r < raw.size(); ++r) repaired = repaired || !IsPrintable(raw[r]);
        if (repaired) {
          if (account.Repaired.Count++ == 0) account.Repaired.First = spot;
          result.Repaired.push_back({spot.Line, spot.Offset, "repaired", sentence, rawListed, rawWhole});
        }
      } else {
        const std::string reason = !ended ? "unended" : cut ? "cut" : ReasonOf(candidate);
        const TRejectReason named = ReasonNamed(reason);
        account.CountRejected(named, spot);
        account.Last[static_cast<std::size_t>(named)] = spot;
        const bool readable = !cut && candidate.size() >= 6;
        account.RejectedAddresses[static_cast<std::size_t>(named)].Add(readable ? candidate.substr(1, 5) : "other");
        result.Rejects.push_back({spot.Line, spot.Offset, reason, candidate, rawListed, rawWhole});
        times.Rejected(reason);
      }
    }
    if (!ended) break;
    // CR LF is one line end.
    if (data[i] == '\r' || i == 0 || data[i - 1] != '\r') ++lineNumber;
    lineStart = i + 1;
  }
  AddExtent(account, fates, data);
  account.Time = times.Time();
  return result;
}

}  // namespace Reference
