// What Windows says about the screen a window stands on: its dpi and its work area
// (the monitor without the task bar). GetDpiForWindow exists from Windows 10 1607 on;
// it is looked up at run time, so the program still starts on Windows 7 and 8, where
// the screen's LOGPIXELSY (the system dpi) stands in for it.
#pragma once

#include <windows.h>

#include "layout/layout.h"

namespace larkbox::win {

inline constexpr unsigned kLayoutDpi = 96;

// The dpi the window is shown at; kLayoutDpi when Windows says nothing usable.
unsigned windowDpi(HWND window);

// The work area of the monitor, in screen coordinates; empty when Windows cannot say.
Rect workArea(HMONITOR monitor);

}  // namespace larkbox::win
