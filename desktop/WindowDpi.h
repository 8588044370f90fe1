// The display's DPI as a window of the desktop host sees it, for laying
// windows out at that DPI: the window's own (per monitor, where the system
// tells it: the program declares per-monitor awareness in its manifest),
// else the screen's. Sizes in the code are written at 96 DPI and scaled.
// UI thread.
#pragma once

#include <windows.h>

namespace geo2d::desktop {

// The DPI of the monitor the window is on, as the system tells the window;
// 96 when it tells nothing.
int DpiOf(HWND window);
// pixels at 96 DPI, at dpi.
inline int ScaledTo(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }
// The system's message font at dpi; the caller owns it (DeleteObject).
// Null when the system gives none.
HFONT MakeMessageFont(int dpi);

}  // namespace geo2d::desktop
