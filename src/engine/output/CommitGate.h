#pragma once
// The outputs being put in place, for an end of the session that must not
// cut one short. Windows may end a process as soon as its windows have
// answered WM_ENDSESSION; a commit stopped between its steps leaves a
// temporary behind, or an earlier output written over in place half new.
// Before its commit an output is a temporary marked for deletion, which the
// system removes with the process, so only the commits need waiting for.

#include <atomic>
#include <chrono>

// How long the end of a session waits for the batch. Windows ends a program
// that holds it up for about 5 seconds (SPI_GETHUNGAPPTIMEOUT,
// SPI_GETWAITTOKILLTIMEOUT).
inline constexpr std::chrono::milliseconds SessionEndWait{4000};

// Held by the writer's worker around one output's commit. Once stop is set a
// commit is no longer admitted: the output stays a temporary and goes.
class TCommitAdmission {
public:
  explicit TCommitAdmission(const std::atomic<bool>& stop);
  ~TCommitAdmission();
  TCommitAdmission(const TCommitAdmission&) = delete;
  TCommitAdmission& operator=(const TCommitAdmission&) = delete;

  bool Admitted() const { return FAdmitted; }

private:
  bool FAdmitted;
};

// Sets stop, so that no commit begins from now on, and waits until those
// under way have ended; false when timeout passed first.
bool StopAndWaitForCommits(std::atomic<bool>& stop, std::chrono::milliseconds timeout);
