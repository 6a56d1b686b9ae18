#include "Exception.h"

#include <windows.h>

#include <utility>

namespace {

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

Exception::Exception(std::wstring message) : FMessage(std::move(message)), FWhat(Utf8FromWide(FMessage)) {}
