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

}  // namespace

std::string RejectLine(const TRejectedLine& line) {
  std::string text = std::to_string(line.Spot.Line) + '\t' + std::to_string(line.Spot.Offset) + '\t';
  text += RejectReasonName(line.Reason);
  text += '\t';
  text += line.Candidate;
  if (line.Reason == TRejectReason::WrongChecksum) {
    if (const auto pair = ChecksumPairOf(line.Candidate))
      text += "\twritten " + Hex2(pair->Written) + ", computed " + Hex2(pair->Computed);
  }
  return text;
}

void TRejectsList::BeginInput(NativeStringView name) { Write("# " + Utf8Of(name) + "\n"); }

void TRejectsList::Take(const TRejectedLine& line) { Write(RejectLine(line) + "\n"); }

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
