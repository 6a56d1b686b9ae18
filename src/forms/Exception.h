#pragma once
// The program's general exception: it carries only a message, which the
// application's error box shows.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::wstring message);
  const std::wstring& Message() const { return FMessage; }
  // The message in UTF-8, for whatever reports a std::exception (a test
  // runner, a log).
  const char* what() const noexcept override { return FWhat.c_str(); }

private:
  std::wstring FMessage;
  std::string FWhat;
};
