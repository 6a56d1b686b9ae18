// Stands in for an NSIS plug-in that Windows refuses to load, as Smart App
// Control refuses an unsigned one: makensis finds the function the installer
// calls, and loading the DLL fails.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) { return reason != DLL_PROCESS_ATTACH; }

extern "C" __declspec(dllexport) void Call(HWND, int, wchar_t*, void*, void*) {}
