// The DPI a window is drawn at. Windows 7 has no per-window DPI: there, and wherever the
// per-monitor functions are missing, it is the system DPI.
#pragma once

#include <windows.h>

namespace DuiLib {

// The system DPI (the screen's LOGPIXELSX), 96 when it cannot be read.
int SystemDpi();
// GetDpiForWindow where Windows has it (looked up at run time: Windows 10 1607 and later),
// else the system DPI.
int WindowDpi(HWND window);

}  // namespace DuiLib
