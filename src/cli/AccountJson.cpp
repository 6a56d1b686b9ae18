/*
 * Builds each JSON line by appending to one growing std::string. JsonString turns every name and
 * text into quoted ASCII, each Append helper writes one member or object of a TLogAccount, and
 * AccountMembers joins them into everything after "file". Head opens the object with the schema
 * and the file. InputAccountJson, BatchAccountJson and FailedInputJson join Head to the members or
 * to an error. In each list a separator is set only after the first element, so no object gets a
 * leading or trailing comma.
 */
#include "AccountJson.h"

#include <cstdint>
#include <optional>

namespace {

void AppendEscape(std::string& json, std::uint32_t unit) {
  static const char Digits[] = "0123456789abcdef";
  json += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) json += Digits[unit >> shift & 15];
}

void AppendCharacter(std::string& json, std::uint32_t code) {
  if (code == '"' || code == '\\') {
    json += '\\';
    json += static_cast<char>(code);
  } else if (code >= 0x20 && code < 0x7F) {
    json += static_cast<char>(code);
  } else if (code < 0x10000) {
    AppendEscape(json, code);
  } else {
    code -= 0x10000;
    AppendEscape(json, 0xD800 + (code >> 10));
    AppendEscape(json, 0xDC00 + (code & 0x3FF));
  }
}

#ifndef _WIN32
// The code of the UTF-8 sequence at text[at], and its length; nothing when
// none begins there (overlong forms and surrogates included).
std::optional<std::uint32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The lead byte alone fixes the length. Continuation bytes 0x80 to 0xBF get 0, and so do 0xC0
  // and 0xC1, which only start overlong two-byte forms, and 0xF5 upward, which would pass
  // U+10FFFF.
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  // Needs at < text.size(), so the subtraction cannot wrap; a sequence that would run past the end
  // of text is refused.
  if (length == 0 || text.size() - at < length) return std::nullopt;
  // Masks the lead's payload bits: 0x3F >> 1 = 0x1F for two bytes, 0x0F for three and 0x07 for
  // four.
  std::uint32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // Least holds the smallest code each length may carry: E0 80 80 decodes to 0, below 0x800, and
  // is refused as overlong. Only success advances at, so the caller must step past a refused byte
  // itself.
  static constexpr std::uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return std::nullopt;
  at += length;
  return code;
}
#endif

// The name goes out unescaped, so it must already be valid inside a JSON string.
void AppendMember(std::string& json, std::string_view name, std::uint64_t value) {
  json += '"';
  json += name;
  json += "\": ";
  json += std::to_string(value);
}

// In a batch, inputs names the input of a line or stretch.
void AppendFile(std::string& json, std::size_t input, const std::vector<NativeString>* inputs) {
  // Writes "file" with its own trailing separator, so the member after it needs no leading comma.
  // A null inputs, as for a single input, writes nothing. input must index inputs.
  if (inputs) json += "\"file\": " + JsonString((*inputs)[input]) + ", ";
}

void AppendSpotMembers(std::string& json, const TLineSpot& spot, const std::vector<NativeString>* inputs) {
  AppendFile(json, spot.Input, inputs);
  AppendMember(json, "line", spot.Line);
  json += ", ";
  AppendMember(json, "offset", spot.Offset);
}

void AppendSpot(std::string& json, const TLineSpot& spot, const std::vector<NativeString>* inputs) {
  json += '{';
  AppendSpotMembers(json, spot, inputs);
  json += '}';
}

void AppendAddresses(std::string& json, const TAddressCounts& addresses) {
  json += '{';
  const char* separator = "";
  // Sorted order keeps the output the same from run to run. Each address byte is widened into a
  // NativeString and then escaped.
  for (const auto& [address, count] : addresses.Sorted()) {
    json += separator;
    json += JsonString(NativeString(address.begin(), address.end()));
    json += ": " + std::to_string(count);
    separator = ", ";
  }
  json += '}';
}

// An object of a member per reason whose count is above 0.
template <class TAppendOfReason>
void AppendPerReason(std::string& json, const TLogAccount& account, TAppendOfReason appendOf) {
  json += '{';
  const char* separator = "";
  for (const TRejectReason reason : RejectReasons) {
    // Leaves out reasons with a count of 0, so an account without rejects gives {}; the order is
    // that of RejectReasons.
    if (account.Count(reason) == 0) continue;
    json += separator;
    json += '"';
    json += RejectReasonName(reason);
    json += "\": ";
    appendOf(reason);
    separator = ", ";
  }
  json += '}';
}

// "runs", "stretch" and "repaired", behind the bytes.
void AppendExtent(std::string& json, const TLogAccount& account, const std::vector<NativeString>* inputs) {
  json += ", \"runs\": {";
  AppendMember(json, "count", account.Runs.Count);
  json += ", \"longest\": ";
  // Without runs, "longest" is null rather than an object.
  if (account.Runs.Count == 0) {
    json += "null";
  } else {
    json += '{';
    AppendFile(json, account.Runs.Longest.Input, inputs);
    AppendMember(json, "line", account.Runs.Longest.Line);
    json += ", ";
    AppendMember(json, "lines", account.Runs.LongestLines);
    json += '}';
  }
  json += "}, \"stretch\": {";
  AppendFile(json, account.Stretch.Input, inputs);
  AppendMember(json, "bytes", account.Stretch.Bytes);
  json += ", ";
  AppendMember(json, "lines", account.Stretch.Lines);
  json += ", ";
  AppendMember(json, "offset", account.Stretch.Offset);
  json += "}, \"repaired\": {";
  AppendMember(json, "count", account.Repaired.Count);
  json += ", ";
  // Keeps "line" and "offset" present as null, so the object has the same members whether or not
  // any repair happened.
  if (account.Repaired.Count == 0)
    json += "\"line\": null, \"offset\": null";
  else
    AppendSpotMembers(json, account.Repaired.First, inputs);
  json += '}';
}

void AppendEncapsulated(std::string& json, const TLogAccount& account) {
  json += ", \"encapsulated\": {";
  AppendMember(json, "lines", account.Encapsulated.Lines);
  json += ", \"addresses\": ";
  AppendAddresses(json, account.Encapsulated.Addresses);
  json += '}';
}

std::string TimeJson(const std::optional<TUtcTime>& time) {
  // The time's text is quoted without escaping; an absent time becomes null.
  return time ? '"' + std::string(time->Text()) + '"' : "null";
}

// "time": the receiver's clock around the damage.
std::string TimeMember(const TLogAccount& account) {
  const TLogTime& time = account.Time;
  std::string json = "\"time\": {\"first\": " + TimeJson(time.First) + ", \"last\": " + TimeJson(time.Last) +
                     ", \"gap\": ";
  // Without a gap, "gap" is null; "seconds" is SecondsText's text, written as a bare number.
  json += time.Gap ? "{\"seconds\": " + SecondsText(time.Gap->Milliseconds) +
                         ", \"after\": " + TimeJson(time.Gap->After) + '}'
                   : "null";
  json += ", \"reasons\": ";
  // The first and last times of each reason are indexed by the reason's enum value.
  AppendPerReason(json, account, [&](TRejectReason reason) {
    const auto index = static_cast<std::size_t>(reason);
    json += "{\"first\": " + TimeJson(time.ReasonFirst[index]) + ", \"last\": " + TimeJson(time.ReasonLast[index]) +
            '}';
  });
  return json + '}';
}

// Everything but "schema" and "file"; inputs names the input of each first
// line, in a batch.
std::string AccountMembers(const TLogAccount& account, const std::vector<NativeString>* inputs) {
  std::string json;
  AppendMember(json, "lines", account.Lines());
  json += ", ";
  AppendMember(json, "kept", account.Kept);
  json += ", ";
  AppendMember(json, "tails", account.Tails);
  json += ", ";
  // Cut gets a top-level member and is skipped in "dropped". "dropped" lists every other reason
  // even at 0, unlike the per-reason objects after it.
  AppendMember(json, "cut", account.Count(TRejectReason::Cut));
  json += ", \"dropped\": {";
  const char* separator = "";
  for (const TRejectReason reason : RejectReasons) {
    if (reason == TRejectReason::Cut) continue;
    json += separator;
    AppendMember(json, RejectReasonName(reason), account.Count(reason));
    separator = ", ";
  }
  json += "}, \"dropped_addresses\": ";
  AppendPerReason(json, account, [&](TRejectReason reason) { AppendAddresses(json, account.AddressesOf(reason)); });
  json += ", \"first\": ";
  AppendPerReason(json, account, [&](TRejectReason reason) { AppendSpot(json, account.FirstOf(reason), inputs); });
  json += ", \"last\": ";
  AppendPerReason(json, account, [&](TRejectReason reason) { AppendSpot(json, account.LastOf(reason), inputs); });
  json += ", \"addresses\": ";
  AppendAddresses(json, account.Addresses);
  json += ", \"bytes\": {";
  AppendMember(json, "input", account.InputBytes);
  json += ", ";
  AppendMember(json, "candidates", account.CandidateBytes);
  json += ", ";
  AppendMember(json, "nonprintable", account.NonPrintableBytes);
  json += ", ";
  AppendMember(json, "outside", account.OutsideBytes());
  json += '}';
  AppendExtent(json, account, inputs);
  AppendEncapsulated(json, account);
  json += ", ";
  json += TimeMember(account);
  // Closes the object that Head opened; InputAccountJson depends on this brace being the last
  // character.
  json += '}';
  return json;
}

std::string Head(const std::string& file) {
  // Ends with ", " so the caller's next member follows at once. file must already be JSON: "null"
  // or the result of JsonString.
  return "{\"schema\": " + std::to_string(AccountSchema) + ", \"file\": " + file + ", ";
}

}  // namespace

std::string JsonString(NativeStringView text) {
  std::string json = "\"";
#ifdef _WIN32
  // UTF-16 units as they are: a pair stays a pair of escapes.
  for (const wchar_t unit : text) AppendCharacter(json, static_cast<std::uint32_t>(unit));
#else
  for (std::size_t at = 0; at < text.size();) {
    const auto code = DecodeUtf8(text, at);
    if (code) {
      AppendCharacter(json, *code);
    } else {
      AppendCharacter(json, 0xFFFD);
      ++at;
    }
  }
#endif
  return json + '"';
}

std::string InputAccountJson(const TLogAccount& account, NativeStringView file, NativeStringView error) {
  std::string json = Head(JsonString(file)) + AccountMembers(account, nullptr);
  // Inserts before the final brace, so "error" becomes the last member.
  if (!error.empty()) json.insert(json.size() - 1, ", \"error\": " + JsonString(error));
  return json;
}

std::string BatchAccountJson(const TLogAccount& account, const std::vector<NativeString>& inputs) {
  // The batch line has "file" as null; passing inputs makes each first and last spot name its
  // input.
  return Head("null") + AccountMembers(account, &inputs);
}

std::string FailedInputJson(NativeStringView file, NativeStringView error) {
  // Holds only "schema", "file" and "error"; Head's trailing separator already precedes "error".
  return Head(JsonString(file)) + "\"error\": " + JsonString(error) + "}";
}
