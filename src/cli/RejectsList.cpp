#include "RejectsList.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Lines go out in pieces of about this size: a damaged log has a reject
// for nearly every line.
constexpr std::size_t GatherSize = 64 * 1024;

std::string Hex2(unsigned value) {
  static const char Digits[] = "0123456789ABCDEF";
  return {Digits[value >> 4 & 15], Digits[value & 15]};
}

std::string Utf8Of(NativeStringView name) {
#ifdef _WIN32
  if (name.empty()) return {};
  const int length = static_cast<int>(name.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
#else
  return std::string(name);
#endif
}

// The gathered lines as the console's text: ASCII but for the names.
NativeString NativeOfUtf8(const std::string& bytes) {
#ifdef _WIN32
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
  NativeString text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), size);
  return text;
#else
  return bytes;
#endif
}

std::string Escaped(std::string_view raw) {
  std::string text;
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\')
      text += "\\\\";
    else if (byte >= 32 && byte <= 126)
      text += c;
    else
      text += "\\x" + Hex2(byte);
  }
  return text;
}

std::string ListedHead(const TLineSpot& spot, std::string_view kind, std::string_view candidate) {
  std::string text = std::to_string(spot.Line) + '\t' + std::to_string(spot.Offset) + '\t';
  text += kind;
  text += '\t';
  text += candidate;
  return text;
}

// The raw bytes, where they are others than the candidate's.
std::string RawField(const TRawBytes& raw, std::string_view candidate) {
  if (!raw.Whole)
    return "\tfirst " + std::to_string(RawHeadLength) + " bytes " + Escaped(raw.Bytes.substr(0, RawHeadLength));
  if (raw.Bytes == candidate) return {};
  return "\traw " + Escaped(raw.Bytes);
}

}  // namespace

std::string RejectLine(const TRejectedLine& line) {
  std::string text = ListedHead(line.Spot, RejectReasonName(line.Reason), line.Candidate);
  if (line.Reason == TRejectReason::WrongChecksum) {
    if (const auto pair = ChecksumPairOf(line.Candidate)) {
      text += "\twritten " + Hex2(pair->Written) + ", computed " + Hex2(pair->Computed);
      const auto raw = line.Raw.Whole ? RawChecksumOf(line.Candidate, line.Raw.Bytes) : std::nullopt;
      if (raw && *raw != pair->Computed) text += ", over the raw bytes " + Hex2(*raw);
    }
  }
  return text + RawField(line.Raw, line.Candidate);
}

std::string RepairedLine(const TRepairedLine& line) {
  return ListedHead(line.Spot, "repaired", line.Sentence) + RawField(line.Raw, line.Sentence);
}

void TRejectsList::BeginInput(NativeStringView name) { Write("# " + Utf8Of(name) + "\n"); }

void TRejectsList::Take(const TRejectedLine& line) { Write(RejectLine(line) + "\n"); }

void TRejectsList::TakeRepaired(const TRepairedLine& line) { Write(RepairedLine(line) + "\n"); }

void TRejectsList::Write(std::string_view text) {
  FGathered += text;
  if (FGathered.size() >= GatherSize) Flush();
}

bool TRejectsList::Flush() {
  if (FConsole) {
    FConsole->Write(NativeOfUtf8(FGathered));
    FConsole->Flush();
    FGathered.clear();
    return true;
  }
  if (!FGathered.empty() && std::fwrite(FGathered.data(), 1, FGathered.size(), FFile) != FGathered.size())
    NoteFailure();
  FGathered.clear();
  if (std::fflush(FFile) != 0) NoteFailure();
  return !FFailed;
}

void TRejectsList::NoteFailure() {
  if (!FFailed) FFailureReason = LastSystemError();
  FFailed = true;
}
