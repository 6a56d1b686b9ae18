#pragma once

// Vantrel.exe and vantrel-cli.exe hold a named mutex while they run, so that
// the installer and the uninstaller can tell that a program file is in use
// (Windows locks the file of a running program) and ask the user to close it.
#ifdef _WIN32
// packaging/Vantrel.nsi asks for the same name. The global namespace makes a
// program started in another session visible as well.
inline constexpr wchar_t RunningMutexName[] = L"Global\\VantrelRunning";

// Creates the mutex; it is released when the process ends.
void MarkRunning();
#else
inline void MarkRunning() {}
#endif
