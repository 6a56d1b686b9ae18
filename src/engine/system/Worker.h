#pragma once
// The thread of an engine worker (the read-ahead, the sentence writer, the
// pipe reader) and how its owner ends it: the owner asks it to stop, wakes
// it, and waits until its work has returned. The worker shares its owner's
// lock; what it shares is under that lock.
//
// The system thread under a worker is kept once its work has returned and
// runs the next worker's work: a batch of many small files would otherwise
// start and end a thread per file, and on a busy machine a new thread waits
// milliseconds before it first runs, far longer than a small file's scan.

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "InterruptBlockingCall.h"
#include "ThreadSync.h"

// A system thread that runs one task after another, waiting in between.
class TWorkerThread;

// A waiting thread of an earlier worker, or a new one; raises
// std::system_error when the system cannot start one. task runs on it.
TWorkerThread& RunOnWorkerThread(std::function<void()> task);
// Waits until the thread's task has returned, then keeps the thread for the
// next RunOnWorkerThread.
void ReleaseWorkerThread(TWorkerThread& thread);
std::thread& SystemThreadOf(TWorkerThread& thread);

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
    FThread = &RunOnWorkerThread([this, work = std::move(work)] {
      work();
      const std::lock_guard lock(FMutex);
      FEnded = true;
      FEndedChanged.notify_all();
    });
  }

  bool Started() const { return FThread != nullptr; }

  // Under the lock: the owner has asked the worker to stop, and it returns
  // from work at its next look.
  bool Stopping() const { return FStopping; }

  // Asks the worker to stop and waits until it has returned; afterwards it
  // may be started again.
  void Stop() {
    StopAndRelease([this](std::unique_lock<TMutex>& lock) { FEndedChanged.wait(lock, [this] { return FEnded; }); });
  }

  // Stop for a worker that may wait in a system call: each time a slice
  // passes with the worker still running, whileRunning is called under the
  // lock, to end that call.
  template <class TWhileRunning>
  void Stop(std::chrono::milliseconds slice, TWhileRunning whileRunning) {
    StopAndRelease([&](std::unique_lock<TMutex>& lock) {
      while (!FEndedChanged.wait_for(lock, slice, [this] { return FEnded; })) whileRunning();
    });
  }

  // Ends the system call the worker waits in (see InterruptBlockingCall.h).
  void InterruptBlockingCall() {
    if (FThread != nullptr) ::InterruptBlockingCall(SystemThreadOf(*FThread));
  }

private:
  template <class TWaitUntilEnded>
  void StopAndRelease(TWaitUntilEnded waitUntilEnded) {
    if (!Started()) return;
    {
      std::unique_lock lock(FMutex);
      FStopping = true;
      FWake.notify_all();
      waitUntilEnded(lock);
    }
    ReleaseWorkerThread(*FThread);
    FThread = nullptr;
    FStopping = FEnded = false;
  }

  TMutex& FMutex;
  TConditionVariable& FWake;
  TConditionVariable FEndedChanged;
  // Under FMutex.
  bool FStopping = false;
  bool FEnded = false;
  TWorkerThread* FThread = nullptr;
};
