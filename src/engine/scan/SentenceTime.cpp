#include "SentenceTime.h"

#include <array>

#include "SentenceRules.h"

namespace {

struct TTimeField {
  std::string_view Letters;
  std::size_t Field;
};

// RMC, GGA, GNS: fixes; GLL: a position with its time behind it; ZDA: time
// and date; GBS, GST, GRS: a fix's errors and residuals, stamped with its time.
constexpr std::array<TTimeField, 8> TimeFields = {
    {{"RMC", 1}, {"GGA", 1}, {"GNS", 1}, {"GLL", 5}, {"ZDA", 1}, {"GBS", 1}, {"GST", 1}, {"GRS", 1}}};

constexpr std::size_t TalkerLength = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned TwoDigits(std::string_view text, std::size_t at) {
  return static_cast<unsigned>(text[at] - '0') * 10 + static_cast<unsigned>(text[at + 1] - '0');
}

}  // namespace

std::size_t TimeFieldOf(std::string_view address) {
  if (address.size() != AddressFieldLength) return 0;
  const std::string_view letters = address.substr(TalkerLength);
  for (const TTimeField& field : TimeFields)
    if (field.Letters == letters) return field.Field;
  return 0;
}

std::optional<TUtcTime> ReadUtcTime(std::string_view field) {
  constexpr std::size_t Whole = 6;
  if (field.size() < Whole || field.size() > TUtcTime::MaxLength) return std::nullopt;
  for (std::size_t i = 0; i < Whole; ++i)
    if (!IsDigit(field[i])) return std::nullopt;
  if (field.size() > Whole) {
    if (field[Whole] != '.' || field.size() == Whole + 1) return std::nullopt;
    for (std::size_t i = Whole + 1; i < field.size(); ++i)
      if (!IsDigit(field[i])) return std::nullopt;
  }
  const unsigned hours = TwoDigits(field, 0);
  const unsigned minutes = TwoDigits(field, 2);
  const unsigned seconds = TwoDigits(field, 4);
  if (hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;

  unsigned milliseconds = 0;
  for (std::size_t i = 0, scale = 100; i < 3; ++i, scale /= 10)
    if (Whole + 1 + i < field.size()) milliseconds += static_cast<unsigned>(field[Whole + 1 + i] - '0') * scale;

  TUtcTime time;
  time.Milliseconds = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
  field.copy(time.Characters.data(), field.size());
  time.Length = static_cast<std::uint8_t>(field.size());
  return time;
}

std::optional<TUtcTime> ReadSentenceTime(std::string_view sentence) {
  std::size_t field = TimeFieldOf(AddressFieldOf(sentence));
  if (field == 0) return std::nullopt;
  // The fields end at the checksum's "*", the last one of the sentence.
  const std::size_t star = sentence.rfind(ChecksumStar);
  const std::string_view fields = sentence.substr(0, star);
  std::size_t begin = CommaIndex + 1;
  for (; field > 1; --field) {
    begin = fields.find(FieldSeparator, begin);
    if (begin == std::string_view::npos) return std::nullopt;
    ++begin;
  }
  const std::size_t end = fields.find(FieldSeparator, begin);
  return ReadUtcTime(fields.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}
