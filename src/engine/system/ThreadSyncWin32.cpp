#include "ThreadSync.h"

#include <windows.h>

namespace {

// Both are a pointer's worth of memory that starts out null (SRWLOCK_INIT,
// CONDITION_VARIABLE_INIT); the system alone looks inside.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && alignof(SRWLOCK) == alignof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*) && alignof(CONDITION_VARIABLE) == alignof(void*));

PSRWLOCK ToLock(void*& storage) { return reinterpret_cast<PSRWLOCK>(&storage); }
PCONDITION_VARIABLE ToVariable(void*& storage) { return reinterpret_cast<PCONDITION_VARIABLE>(&storage); }

}  // namespace

void TMutex::lock() noexcept { AcquireSRWLockExclusive(ToLock(FLock)); }

void TMutex::unlock() noexcept { ReleaseSRWLockExclusive(ToLock(FLock)); }

void TConditionVariable::notify_one() noexcept { WakeConditionVariable(ToVariable(FVariable)); }

void TConditionVariable::notify_all() noexcept { WakeAllConditionVariable(ToVariable(FVariable)); }

// A timeout comes back as a plain wake-up: the caller looks at its state
// and the clock in either case.
void TConditionVariable::WaitAtMost(std::unique_lock<TMutex>& lock, unsigned long milliseconds) {
  SleepConditionVariableSRW(ToVariable(FVariable), ToLock(lock.mutex()->FLock), milliseconds, 0);
}
