#pragma once
// Ctrl+C aborts the batch, so the tool ends with its outputs whole; so do
// SIGTERM and SIGHUP on POSIX, and on Windows Ctrl+Break, closing the console
// window, and a log-off or shutdown (SessionEndWindow.h).

#include <atomic>

#ifdef _WIN32
#include <windows.h>

#include "output/CommitGate.h"
#endif

// Set by the handler, never cleared: unlike AbortRequested, which each batch
// clears at its start, it also keeps an interrupt that came before the batch.
extern std::atomic<bool> InterruptReceived;

// Installs the handlers.
void CatchInterrupt();

// Aborts the batch as Ctrl+C does.
void RaiseInterrupt();

// Tells a waiting handler that the batch has ended and its output is in place.
void ReportBatchEnded();

// The exit status of an interrupted run: as a shell reports a program that a
// signal ended, 128 and the signal's number (130 SIGINT, 143 SIGTERM, 129
// SIGHUP); 130 on Windows.
int InterruptedExitStatus();

// Ends an interrupted run, its clean-up done. On POSIX the process dies by
// the signal that came, its default action restored, so that a calling shell
// stops its loop as it does for any program a signal ended (its $? still
// reads 128 and the signal's number); on Windows, where no signal ends a
// process, it ends with InterruptedExitStatus.
[[noreturn]] void EndByInterrupt();

#ifdef _WIN32
// Windows ends the process as soon as the handler of a close event or the
// end-session message returns, and at the latest after about 5 seconds: the
// batch is given up to this long to end.
inline constexpr DWORD ClosingWaitMilliseconds = SessionEndWait.count();

// Aborts the batch and returns once it has ended, or after
// ClosingWaitMilliseconds.
void AbortAndWaitForBatch();

BOOL WINAPI OnConsoleControl(DWORD event);
#endif
