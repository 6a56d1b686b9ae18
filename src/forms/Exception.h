#pragma once
// The program's general exception: it carries only a message, which the
// application's error box shows.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::wstring message) : FMessage(std::move(message)) {}
  const std::wstring& Message() const { return FMessage; }
  const char* what() const noexcept override { return "Vantrel exception"; }

private:
  std::wstring FMessage;
};
