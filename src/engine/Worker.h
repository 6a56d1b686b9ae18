#pragma once
// The thread of an engine worker (the read-ahead, the sentence writer, the
// pipe reader) and how its owner ends it: the owner asks it to stop, wakes
// it, waits until it has returned and joins it. The worker shares its
// owner's lock; what it shares is under that lock.

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "InterruptBlockingCall.h"
#include "ThreadSync.h"

class TWorker {
public:
  // wake is the condition the worker waits on for its owner's requests.
  TWorker(TMutex& mutex, TConditionVariable& wake) : FMutex(mutex), FWake(wake) {}
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  // Runs work on a thread of its own; raises std::system_error when the
  // system cannot start one.
  template <class TWork>
  void Start(TWork work) {
    FThread = std::thread([this, work = std::move(work)] {
      work();
      const std::lock_guard lock(FMutex);
      FEnded = true;
      FEndedChanged.notify_all();
    });
  }

  bool Started() const { return FThread.joinable(); }

  // Under the lock: the owner has asked the worker to stop, and it returns
  // from work at its next look.
  bool Stopping() const { return FStopping; }

  // Asks the worker to stop and waits until it has returned; afterwards it
  // may be started again.
  void Stop() {
    StopAndJoin([this](std::unique_lock<TMutex>& lock) { FEndedChanged.wait(lock, [this] { return FEnded; }); });
  }

  // Stop for a worker that may wait in a system call: each time a slice
  // passes with the worker still running, whileRunning is called under the
  // lock, to end that call.
  template <class TWhileRunning>
  void Stop(std::chrono::milliseconds slice, TWhileRunning whileRunning) {
    StopAndJoin([&](std::unique_lock<TMutex>& lock) {
      while (!FEndedChanged.wait_for(lock, slice, [this] { return FEnded; })) whileRunning();
    });
  }

  // Ends the system call the worker waits in (see InterruptBlockingCall.h).
  void InterruptBlockingCall() { ::InterruptBlockingCall(FThread); }

private:
  template <class TWaitUntilEnded>
  void StopAndJoin(TWaitUntilEnded waitUntilEnded) {
    if (!Started()) return;
    {
      std::unique_lock lock(FMutex);
      FStopping = true;
      FWake.notify_all();
      waitUntilEnded(lock);
    }
    FThread.join();
    FThread = std::thread();
    FStopping = FEnded = false;
  }

  TMutex& FMutex;
  TConditionVariable& FWake;
  TConditionVariable FEndedChanged;
  // Under FMutex.
  bool FStopping = false;
  bool FEnded = false;
  std::thread FThread;
};
