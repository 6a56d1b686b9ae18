#pragma once
// The whole text of a window, however long.

#include <windows.h>

#include <string>

std::wstring WindowText(HWND hwnd);
