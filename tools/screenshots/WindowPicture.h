// Saves what a window shows, frame and controls included, as a 24-bit BMP
// file; Windows only. Plain types, so that callers need not include the
// Windows headers beside the framework's own.
#pragma once

// True when the picture was written. window is an HWND.
bool SaveWindowPicture(void* window, const char* path);
