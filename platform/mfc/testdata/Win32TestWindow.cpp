// The test owner window: a plain top-level window of the system's static
// class, so that nothing of the framework is involved in making it.
#include "Win32TestWindow.h"

#include <windows.h>

void* CreateTestOwnerWindow() {
    HWND window = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    return window;
}

void DestroyTestOwnerWindow(void* window) { DestroyWindow(static_cast<HWND>(window)); }

bool IsTestWindowEnabled(void* window) { return IsWindowEnabled(static_cast<HWND>(window)) != FALSE; }

void* TestWindowOwner(void* window) { return GetWindow(static_cast<HWND>(window), GW_OWNER); }
