// The test owner window: a plain top-level window of the system's static
// class, so that nothing of the framework is involved in making it; the
// receiver: a window class of its own that counts one private message.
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

namespace {

const UINT kFromAnotherThread = WM_APP + 1;
const wchar_t kReceiverClass[] = L"Geo2D.TestReceiver";

LRESULT CALLBACK ReceiverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kFromAnotherThread) return DefWindowProcW(window, message, wParam, lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, GetWindowLongPtrW(window, GWLP_USERDATA) + 1);
    return 0;
}

DWORD WINAPI SendingThread(void* window) {
    SendNotifyMessageW(static_cast<HWND>(window), kFromAnotherThread, 0, 0);
    return 0;
}

}  // namespace

void* CreateTestReceiverWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ReceiverProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kReceiverClass;
    RegisterClassW(&windowClass);  // fails harmlessly when an earlier test registered it
    return CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                           nullptr);
}

void DestroyTestReceiverWindow(void* window) { DestroyWindow(static_cast<HWND>(window)); }

int TestMessagesReceived(void* window) {
    return static_cast<int>(GetWindowLongPtrW(static_cast<HWND>(window), GWLP_USERDATA));
}

void SendFromAnotherThread(void* window) {
    HANDLE thread = CreateThread(nullptr, 0, SendingThread, window, 0, nullptr);
    if (!thread) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
