#pragma once
// The lock and condition variable that the engine's worker threads share
// with the conversion. On Windows they are the system's slim reader/writer
// lock and condition variable (ThreadSyncWin32.cpp): the standard ones of the
// mingw-w64 runtime wait on kernel semaphores and events, a call into the
// kernel for every wait and wake, and under Wine a round trip to its server
// (a handover between two threads measured 250 µs there, against 38 µs with
// the system's own). Elsewhere they are the standard ones.

#include <algorithm>
#include <chrono>
#include <mutex>

#if defined(_WIN32)

class TMutex {
public:
  TMutex() = default;
  TMutex(const TMutex&) = delete;
  TMutex& operator=(const TMutex&) = delete;

  void lock() noexcept;
  void unlock() noexcept;

private:
  friend class TConditionVariable;
  void* FLock = nullptr;  // an SRWLOCK, which is one pointer, null when free
};

class TConditionVariable {
public:
  TConditionVariable() = default;
  TConditionVariable(const TConditionVariable&) = delete;
  TConditionVariable& operator=(const TConditionVariable&) = delete;

  void notify_one() noexcept;
  void notify_all() noexcept;

  template <class TReady>
  void wait(std::unique_lock<TMutex>& lock, TReady ready) {
    while (!ready()) WaitAtMost(lock, WithoutEnd);
  }

  // False when the timeout passed with ready still false.
  template <class TRep, class TPeriod, class TReady>
  bool wait_for(std::unique_lock<TMutex>& lock, std::chrono::duration<TRep, TPeriod> timeout, TReady ready) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      WaitAtMost(lock, static_cast<unsigned long>(std::min<long long>(left.count(), WithoutEnd - 1)));
    }
    return true;
  }

private:
  static constexpr unsigned long WithoutEnd = 0xFFFFFFFF;  // INFINITE

  // Waits until woken, by a notify or spuriously, or for milliseconds.
  void WaitAtMost(std::unique_lock<TMutex>& lock, unsigned long milliseconds);

  void* FVariable = nullptr;  // a CONDITION_VARIABLE, likewise one pointer
};

#else

#include <condition_variable>

using TMutex = std::mutex;
using TConditionVariable = std::condition_variable;

#endif
