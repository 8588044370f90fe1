// A nested message loop per dialog or message box while the person answers.
// A message box's answer is read from the WM_COMMAND its button sends to the
// box, watched by subclassing the box for the wait.
#include "ModalWait.h"

#include <windows.h>

namespace geo2d::desktop {
namespace {

struct ButtonWatch {
    WNDPROC original = nullptr;
    int pressed = 0;
};

const wchar_t kWatchProperty[] = L"Geo2D.Desktop.ButtonWatch";

LRESULT CALLBACK WatchProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* watch = static_cast<ButtonWatch*>(GetPropW(box, kWatchProperty));
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) watch->pressed = LOWORD(wParam);
    return CallWindowProcW(watch->original, box, message, wParam, lParam);
}

// One message, as a modal loop handles it; false on WM_QUIT.
bool HandleOne(HWND window) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (IsWindow(window) && IsDialogMessageW(window, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

}  // namespace

void WaitWhileOpen(void* handle, const std::function<bool()>& ended) {
    auto window = static_cast<HWND>(handle);
    while (!ended() && IsWindow(window) && HandleOne(window)) {
    }
}

int WaitForButton(void* handle, int fallback) {
    auto box = static_cast<HWND>(handle);
    if (!IsWindow(box)) return fallback;
    ButtonWatch watch;
    SetPropW(box, kWatchProperty, &watch);
    watch.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchProcedure)));
    // Until the box has ended (the dialog manager hides it then): a press
    // that the box refuses (a file dialog's Open on a name not there) is no
    // answer yet.
    while (IsWindow(box) && IsWindowVisible(box) && HandleOne(box)) {
    }
    if (IsWindow(box)) {
        SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.original));
        RemovePropW(box, kWatchProperty);
    }
    return watch.pressed != 0 ? watch.pressed : fallback;
}

}  // namespace geo2d::desktop
