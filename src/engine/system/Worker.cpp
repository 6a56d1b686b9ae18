#include "Worker.h"

class TWorkerThread {
public:
  TWorkerThread() : FThread([this] { Serve(); }) {}

  // Only on a thread whose last task has returned.
  void Run(std::function<void()>&& task) {
    const std::lock_guard lock(FMutex);
    FTask = std::move(task);
    FChanged.notify_all();
  }

  void WaitUntilIdle() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return !FTask; });
  }

  std::thread& Thread() { return FThread; }

  TWorkerThread* NextWaiting = nullptr;  // in the list of waiting threads

private:
  void Serve() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FChanged.wait(lock, [this] { return static_cast<bool>(FTask); });
      lock.unlock();
      // Only this thread changes a task that has been given.
      FTask();
      lock.lock();
      FTask = nullptr;
      FChanged.notify_all();
    }
  }

  TMutex FMutex;
  TConditionVariable FChanged;
  std::function<void()> FTask;  // under FMutex; empty while the thread waits
  std::thread FThread;          // last, so that the rest exists when it starts
};

namespace {

// The threads that wait for a task, linked through themselves so that keeping
// one takes no memory. They wait until the process ends, never joined, and
// are reached from here until then.
struct TWaitingThreads {
  TMutex Mutex;
  TWorkerThread* First = nullptr;
};

TWaitingThreads& WaitingThreads() {
  static TWaitingThreads& threads = *new TWaitingThreads;
  return threads;
}

TWorkerThread* TakeWaitingThread() {
  TWaitingThreads& waiting = WaitingThreads();
  const std::lock_guard lock(waiting.Mutex);
  TWorkerThread* const thread = waiting.First;
  if (thread != nullptr) waiting.First = thread->NextWaiting;
  return thread;
}

}  // namespace

TWorkerThread& RunOnWorkerThread(std::function<void()> task) {
  TWorkerThread* thread = TakeWaitingThread();
  if (thread == nullptr) thread = new TWorkerThread;
  thread->Run(std::move(task));
  return *thread;
}

void ReleaseWorkerThread(TWorkerThread& thread) {
  thread.WaitUntilIdle();
  TWaitingThreads& waiting = WaitingThreads();
  const std::lock_guard lock(waiting.Mutex);
  thread.NextWaiting = waiting.First;
  waiting.First = &thread;
}

std::thread& SystemThreadOf(TWorkerThread& thread) { return thread.Thread(); }
