#pragma once
// Ctrl+C aborts the batch; on Windows so do Ctrl+Break, closing the console
// window, a log-off and a shutdown, so the tool ends with its outputs whole.

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#endif

// Set by the handler, never cleared: unlike AbortRequested, which each batch
// clears at its start, it also keeps an interrupt that came before the batch.
extern std::atomic<bool> InterruptReceived;

// Installs the handler.
void CatchInterrupt();

// Tells a waiting handler that the batch has ended and its output is in place.
void ReportBatchEnded();

#ifdef _WIN32
// Windows ends the process as soon as the handler of a close, log-off or
// shutdown returns, and at the latest after a few seconds: the handler waits
// for the batch to end, up to this long.
inline constexpr DWORD ClosingWaitMilliseconds = 4000;

BOOL WINAPI OnConsoleControl(DWORD event);
#endif
