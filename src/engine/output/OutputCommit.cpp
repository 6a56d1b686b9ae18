#include "OutputCommit.h"

#include <cstdint>
#include <type_traits>

bool SyncOutputs = false;

bool TSteppedOutputFile::Start() {
  const TFoundOutput found = Examine();
  if (found == TFoundOutput::Refused) return false;
  if (found != TFoundOutput::SeveralLinks) {
    const TCreated created = CreateTemporaryBeside();
    FBeside = created == TCreated::Done;
    if (FBeside) return true;
    // A folder in which no file may be created still lets an earlier output
    // be written over.
    if (found == TFoundOutput::Nothing || created == TCreated::Failed) return false;
  }
  return CreateSystemTemporary();
}

std::unique_ptr<TOutputFile> CreateOutputFile(const NativeString& path, TFileHandle input, const TOutputCalls& calls) {
  // A NUL would cut the name short and write some other file.
  if (path.find(NativeChar(0)) != NativeString::npos) return nullptr;
  auto output = CreateSystemOutputFile(path, input, calls);
  if (!output || !output->Start()) return nullptr;
  return output;
}

bool CommitOutput(TOutputSteps& steps) {
  // Another program that keeps making and removing the file could keep the
  // loop going: a few rounds, then a write error.
  for (int round = 0; round < 3; ++round) {
    switch (steps.Examine()) {
    case TFoundOutput::Nothing: {
      bool appeared = false;
      if (steps.IsTemporaryBeside() && steps.PlaceNew(appeared)) return true;
      if (!appeared) return false;
      break;
    }
    case TFoundOutput::Refused:
      return false;
    case TFoundOutput::OneLink:
      return steps.IsTemporaryBeside() ? steps.Replace() : steps.WriteOver();
    case TFoundOutput::SeveralLinks:
      return steps.WriteOver();
    }
  }
  return false;
}

NativeString TemporaryKey(NativeStringView outputName) {
  // FNV-1a over the name's code units.
  std::uint64_t hash = 14695981039346656037u;
  for (const NativeChar unit : outputName)
    hash = (hash ^ static_cast<std::make_unsigned_t<NativeChar>>(unit)) * 1099511628211u;
  static constexpr NativeStringView Digits = NATIVE("0123456789abcdef");
  NativeString key(16, NATIVE('0'));
  for (NativeChar& digit : key) {
    digit = Digits[hash >> 60];
    hash <<= 4;
  }
  return key;
}

namespace {

bool CopyWhole(const TOutputCalls& calls, TFileHandle from, TFileHandle to, std::span<char> buffer) {
  if (!calls.Rewind(from) || !calls.Rewind(to)) return false;
  for (;;) {
    std::size_t count = 0;
    if (!calls.Read(from, buffer.data(), buffer.size(), count)) return false;
    if (count == 0) return true;
    if (!calls.Write(to, buffer.data(), count)) return false;
  }
}

}  // namespace

bool WriteOverKeeping(const TOutputCalls& calls, TFileHandle earlier, TFileHandle source, TFileHandle kept,
                      std::span<char> buffer) {
  std::int64_t earlierSize = 0;
  std::int64_t newSize = 0;
  if (!calls.Size(earlier, earlierSize) || !calls.Size(source, newSize)) return false;
  if (!CopyWhole(calls, earlier, kept, buffer)) return false;
  // Growing takes the disk's room at once: a full disk then fails here, where
  // cutting the file back leaves every earlier byte as it was.
  if (newSize > earlierSize && !calls.Resize(earlier, newSize)) {
    calls.Resize(earlier, earlierSize);
    return false;
  }
  if (CopyWhole(calls, source, earlier, buffer) && calls.Resize(earlier, newSize) && calls.Flush(earlier)) return true;
  if (CopyWhole(calls, kept, earlier, buffer) && calls.Resize(earlier, earlierSize)) calls.Flush(earlier);
  return false;
}
