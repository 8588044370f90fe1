// Registering the window classes of the desktop host's own child windows.
//
// Called on the user-interface thread, before the first window of the class
// is made.
#pragma once

#include <windows.h>

namespace geo2d::desktop {

// A class of this program's under name, with the cursor and the system
// colour of its background; its procedure is the default one until each
// window made of it puts in its own.
inline void RegisterChildClass(const wchar_t* name, const wchar_t* cursor, int colour) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, cursor);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1));
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

}  // namespace geo2d::desktop
