#pragma once
// What makes a line's candidate a sentence: the rules in the order they are
// tested, each with its constant and a sentence that shows it. The kernel's
// fast forms (ScanKernel.h), CheckSentence and its parts (CheckSentence.h),
// the first rule a rejected line fails (LineReasons.h) and the account's
// address fields (LogAccount.h) are all written in these terms.
//
//   $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
//   |'---' '-- fields, not examined ------------------------------''-'
//   |  |  "," seventh                                     checksum field
//   |  address field: "G" or "B" second, then talker and sentence letters
//   "$" first
//
// Positions here are indexes from 0: the seventh character is at index 6.

#include <cstddef>
#include <string_view>

// 1. A sentence begins with "$", and so does every candidate: the scan
// collects a line from its first "$" on, and tries each later "$" of the
// line as the start of a shorter one. "xx$GPGLL,*7C" holds "$GPGLL,*7C".
inline constexpr char SentenceStart = '$';

constexpr bool IsSentenceStart(char c) { return c == SentenceStart; }

// 2. A sentence is at least ten characters long: "$", an address field of
// five, "," and a checksum field of "*" and two digits, as in the shortest
// one, "$GPGLL,*7C". Rules 3 and 4 read only a candidate that passed this.
inline constexpr std::size_t MinSentenceLength = 10;

constexpr bool IsLongEnough(std::string_view candidate) { return candidate.size() >= MinSentenceLength; }

// The address field: the five characters behind the "$", "GPGGA" in
// "$GPGGA,...*47". The account counts the kept sentences by it.
inline constexpr std::size_t AddressFieldIndex = 1;
inline constexpr std::size_t AddressFieldLength = 5;

constexpr std::string_view AddressFieldOf(std::string_view sentence) {
  return sentence.substr(AddressFieldIndex, AddressFieldLength);
}

// 3. The address field's first character, the sentence's second, is "G" or
// "B": the talkers GP, GN, GL, GA ("$GNRMC,,V,,,,,,,,,,N*4D") and BD
// ("$BDGSV,1,1,00*68"). "$PTNTA,*73" fails, and so does "$gPGLL,*5C".
inline constexpr std::size_t TalkerLetterIndex = AddressFieldIndex;

constexpr bool IsTalkerLetter(char c) { return c == 'G' || c == 'B'; }

constexpr bool HasTalkerLetter(std::string_view candidate) { return IsTalkerLetter(candidate[TalkerLetterIndex]); }

// 4. The character behind the address field, the seventh, is ",":
// "$GPGLL,*7C". A six-character field fails: "$GPGLLX,*24".
inline constexpr char FieldSeparator = ',';
inline constexpr std::size_t CommaIndex = AddressFieldIndex + AddressFieldLength;

constexpr bool HasComma(std::string_view candidate) { return candidate[CommaIndex] == FieldSeparator; }

// The characters up to the comma: with the length, they decide rules 1 to 4.
inline constexpr std::size_t SentenceHeadLength = CommaIndex + 1;

// Rules 2 to 4 at once, for a candidate that begins with "$".
constexpr bool HasSentenceShape(std::string_view candidate) {
  return IsLongEnough(candidate) && HasTalkerLetter(candidate) && HasComma(candidate);
}

// 5. The checksum field: the first "*" among the last five characters, and
// behind it one or two hexadecimal digits, in either case, with the blanks
// (codes up to 32) on either side of them left out. Up to two characters
// may follow the field: "$GPGLL,*7C", "$GPGLL,*7c" and "$GPGLL,*7Cxy" all
// pass; "$GPGLL,*7Cxyz" fails, its "*" being sixth from the end, and so do
// "$GPGLL,*" and "$GPGLL,*  ". A "*" further forward is one of the
// characters summed.
inline constexpr char ChecksumStar = '*';
inline constexpr std::size_t ChecksumFieldReach = 5;
inline constexpr std::size_t MaxChecksumDigits = 2;

constexpr bool IsChecksumBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The field of nearly every sentence: "*" and two digits that end it, "*7C".
inline constexpr std::size_t UsualChecksumFieldLength = 1 + MaxChecksumDigits;

// 6. The digits give the exclusive-or of the characters between the first
// one and the "*": in "$GPGLL,*7C", 'G' ^ 'P' ^ 'G' ^ 'L' ^ 'L' ^ ',' is
// 0x7C. The first character is left out whatever it is, and a "*" that
// stands at index 0 or 1 leaves nothing to sum, which gives 0.
inline constexpr std::size_t ChecksumFrom = 1;

constexpr std::string_view ChecksummedText(std::string_view candidate, std::size_t starIndex) {
  return starIndex > ChecksumFrom ? candidate.substr(ChecksumFrom, starIndex - ChecksumFrom) : std::string_view();
}

// Sentences of another kind, encapsulated ones, begin with "!" instead:
// "!AIVDM,1,1,,A,13aG?N0P00PD;88MD5MTDww@2<0L,0*2D". They are no examined
// lines, so the account counts them apart: a line without a "$" whose first
// character is "!", all of it printable, shaped by rules 2, 4 and 5 (the
// talker letter aside, as "AI" is no talker of rule 3).
inline constexpr char EncapsulationStart = '!';

// No rule limits the length of a sentence. The scan bounds what it holds of
// a line all the same: in a line longer than this, only the tails that
// begin within this distance of the line end are examined, which bounds the
// memory a line without line ends can take.
inline constexpr std::size_t MaxSentenceLength = std::size_t{1} << 20;
