#include "CaseProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

constexpr wchar_t CaseProcessVariable[] = L"VANTREL_CASE_PROCESS";

// Everything the process writes until it ends, read from its pipe.
std::string ReadAll(HANDLE reader) {
  std::string text;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(reader, buffer, sizeof buffer, &count, nullptr) && count > 0) text.append(buffer, count);
  return text;
}

}  // namespace

bool RunCaseInNewProcess() {
  if (GetEnvironmentVariableW(CaseProcessVariable, nullptr, 0) != 0) return false;
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  std::vector<wchar_t> program(32768);
  GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  // Case names are ASCII.
  std::wstring commandLine = L"\"" + std::wstring(program.data()) + L"\" --gtest_filter=" +
                             std::wstring(name.begin(), name.end());
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE reader, writer;
  if (!CreatePipe(&reader, &writer, &inherited, 0)) {
    ADD_FAILURE() << name << " needs a process of its own: no pipe, error " << GetLastError();
    return true;
  }
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer;
  startup.hStdError = writer;
  PROCESS_INFORMATION child{};
  SetEnvironmentVariableW(CaseProcessVariable, L"1");
  const bool started =
      CreateProcessW(program.data(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
  const DWORD startError = GetLastError();
  SetEnvironmentVariableW(CaseProcessVariable, nullptr);
  CloseHandle(writer);
  const std::string printed = started ? ReadAll(reader) : std::string();
  CloseHandle(reader);
  if (!started) {
    ADD_FAILURE() << name << " needs a process of its own, which did not start: error " << startError;
    return true;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  // A skip there passes no case, so it fails here.
  EXPECT_TRUE(status == 0 && printed.find("[  PASSED  ] 1 test.") != std::string::npos)
      << "in a process of its own, " << name << " did not pass (exit code " << status << "):\n"
      << printed;
  return true;
}
