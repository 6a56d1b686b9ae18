#include "SentenceTime.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SentenceRules.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned TwoDigits(std::string_view text, std::size_t at) {
  return static_cast<unsigned>(text[at] - '0') * 10 + static_cast<unsigned>(text[at + 1] - '0');
}

// The count-th "," of [at, limit), count from 1, or limit. Eight
// characters at a time where a word holds them in their order: the bytes
// of the word that equal "," are marked exactly, as the addition that finds
// them never carries from one byte into the next.
const char* NthSeparator(const char* at, const char* limit, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t Low7 = Ones * 0x7F;
    constexpr std::uint64_t Commas = Ones * static_cast<unsigned char>(FieldSeparator);
    for (; limit - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      const std::uint64_t x = word ^ Commas;
      std::uint64_t found = ~(((x & Low7) + Low7) | x) & ~Low7;
      const auto here = static_cast<std::size_t>(std::popcount(found));
      if (here < count) {
        count -= here;
        continue;
      }
      for (; count > 1; --count) found &= found - 1;
      return at + std::countr_zero(found) / 8;
    }
  }
  for (; at != limit; ++at)
    if (*at == FieldSeparator && --count == 0) return at;
  return limit;
}

}  // namespace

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
  // Character by character: a call of the runtime's copy costs more.
  for (std::size_t i = 0; i < field.size(); ++i) time.Characters[i] = field[i];
  time.Length = static_cast<std::uint8_t>(field.size());
  return time;
}

std::size_t FieldStart(std::string_view sentence, std::size_t field) {
  const char* const end = sentence.data() + sentence.size();
  const char* at = sentence.data() + std::min(sentence.size(), CommaIndex + 1);
  if (field > 1) {
    at = NthSeparator(at, end, field - 1);
    if (at == end) return std::string_view::npos;
    ++at;
  }
  return static_cast<std::size_t>(at - sentence.data());
}

std::string_view TimeTextAt(std::string_view sentence, std::size_t at) {
  // A field longer than any time is cut one character beyond it, which
  // keeps it no time.
  const std::size_t limit = std::min(sentence.size(), at + TUtcTime::MaxLength + 1);
  std::size_t end = at;
  while (end < limit && sentence[end] != FieldSeparator && sentence[end] != ChecksumStar) ++end;
  // The fields end at the last "*"; one before it is a character of the
  // field, which holds no time then.
  if (end < limit && sentence[end] == ChecksumStar && sentence.find(ChecksumStar, end + 1) != std::string_view::npos)
    return {};
  return sentence.substr(at, end - at);
}

std::string_view TimeTextOf(std::string_view sentence, std::size_t field) {
  const std::size_t at = FieldStart(sentence, field);
  return at == std::string_view::npos ? std::string_view() : TimeTextAt(sentence, at);
}

std::optional<TUtcTime> ReadSentenceTime(std::string_view sentence) {
  const std::size_t field = TimeFieldOf(AddressFieldOf(sentence));
  if (field == 0) return std::nullopt;
  return ReadUtcTime(TimeTextOf(sentence, field));
}
