#include "CommitGate.h"

#include <mutex>

#include "system/ThreadSync.h"

namespace {

// The stop flag is set under the same lock that admits a commit, so that no
// commit slips in between the stop and the count the wait looks at.
TMutex GateMutex;
TConditionVariable CommitsEnded;
int CommitsUnderWay = 0;

}  // namespace

TCommitAdmission::TCommitAdmission(const std::atomic<bool>& stop) {
  const std::lock_guard lock(GateMutex);
  FAdmitted = !stop;
  if (FAdmitted) ++CommitsUnderWay;
}

TCommitAdmission::~TCommitAdmission() {
  if (!FAdmitted) return;
  const std::lock_guard lock(GateMutex);
  if (--CommitsUnderWay == 0) CommitsEnded.notify_all();
}

bool StopAndWaitForCommits(std::atomic<bool>& stop, std::chrono::milliseconds timeout) {
  std::unique_lock lock(GateMutex);
  stop = true;
  return CommitsEnded.wait_for(lock, timeout, [] { return CommitsUnderWay == 0; });
}
