// Saves what a window shows, frame and controls included, as a 24-bit BMP
// file; Windows only. Plain types, so that callers need not include the
// Windows headers beside the framework's own.
#pragma once

// True when the picture was written. window is an HWND.
bool SaveWindowPicture(void* window, const char* path);
// What a device context (an HDC) holds from its top left corner, width by
// height pixels.
bool SaveDrawnPicture(void* dc, int width, int height, const char* path);
// The same from the screen where the window is, with whatever lies over it
// (its dialogs, message boxes and popup menus), which are painted first;
// the window itself shows what it last painted.
bool SaveScreenPicture(void* window, const char* path);
