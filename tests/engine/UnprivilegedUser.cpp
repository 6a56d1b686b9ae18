#include "UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Unprivileged = 65534;

// What the child failed at before its program ran, and the system's reason.
struct TChildFailure {
  const char* Step = nullptr;
  int Error = 0;
};

[[noreturn]] void FailChild(int failures, const char* step) {
  const TChildFailure failure{step, errno};
  [[maybe_unused]] const auto written = write(failures, &failure, sizeof failure);
  _exit(127);
}

// After the fork only calls that are safe in a child of a threaded process.
[[noreturn]] void RunChild(int program, int output, int failures, char* const* arguments) {
  if (dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0) FailChild(failures, "take the output pipe");
  if (setgroups(0, nullptr) != 0) FailChild(failures, "drop the supplementary groups");
  if (setgid(Unprivileged) != 0) FailChild(failures, "take gid 65534");
  if (setuid(Unprivileged) != 0) FailChild(failures, "take uid 65534");
  if (chdir("/") != 0) FailChild(failures, "change to /");
  // The program was opened as root: uid 65534 need not reach its folder.
  fexecve(program, arguments, environ);
  FailChild(failures, "start this program");
}

}  // namespace

bool RunCaseAsUnprivilegedUser() {
  if (geteuid() != 0) return false;
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  std::string filter = "--gtest_filter=" + name;
  std::string program = "vantrel-unprivileged";
  char* const arguments[] = {program.data(), filter.data(), nullptr};
  const int executable = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  int output[2], failures[2];
  if (executable < 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(failures, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "as root, " << name << " needs a child as uid 65534: " << std::strerror(errno);
    return true;
  }
  // fexecve needs the descriptor to stay open across the exec.
  fcntl(executable, F_SETFD, 0);
  const pid_t child = fork();
  if (child == 0) RunChild(executable, output[1], failures[1], arguments);
  close(executable);
  close(output[1]);
  close(failures[1]);
  std::string printed;
  char buffer[4096];
  for (ssize_t count; (count = read(output[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0)
      printed.append(buffer, static_cast<std::size_t>(count));
    else if (errno != EINTR)
      break;
  }
  TChildFailure failure;
  const bool childFailed = read(failures[0], &failure, sizeof failure) == sizeof failure;
  close(output[0]);
  close(failures[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "as root, " << name << " needs a child as uid 65534: " << std::strerror(errno);
    return true;
  }
  if (childFailed) {
    ADD_FAILURE() << "as root, " << name << " runs as uid 65534, but the child could not " << failure.Step << ": "
                  << std::strerror(failure.Error);
    return true;
  }
  // A skip in the child passes no case, so it fails here.
  const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                      printed.find("[  PASSED  ] 1 test.") != std::string::npos;
  EXPECT_TRUE(passed) << "as uid 65534, " << name << " did not pass (wait status " << status << "):\n" << printed;
  return true;
}
