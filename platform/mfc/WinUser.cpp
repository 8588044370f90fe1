// The window manager's functions: the backend in use, the running modal
// dialogs, and in memory (Linux) message delivery (a window with a
// permanent CWnd gets its messages through CWnd::WindowProc), window texts,
// the active window, and MessageBoxA, answered through the modal seam. On
// Windows those are user32's own, and the Win32 backend is the default.
#include <string>
#include <vector>

#include "platform/mfc/Internal.h"
#include "platform/mfc/ModalSeam.h"
#if defined(_WIN32)
#include "platform/mfc/Win32WindowBackend.h"
#else
#include "platform/mfc/MemoryWindowBackend.h"
#endif

namespace geo2d::mfc {
namespace {

// Null means the platform's default backend. Constant-initialized, so code that runs during static
// initialization already reads a valid null.
WindowBackend* g_backend = nullptr;
// Innermost dialog last. Allocated on first use and never freed, so the list stays usable while
// other statics are destroyed.
std::vector<HWND>& ActiveDialogs() {
    static std::vector<HWND>* dialogs = new std::vector<HWND>();
    return *dialogs;
}

}  // namespace

#if defined(_WIN32)
WindowBackend& CurrentWindowBackend() { return g_backend ? *g_backend : Win32Backend(); }
#else
WindowBackend& CurrentWindowBackend() { return g_backend ? *g_backend : MemoryBackend(); }
#endif

// Keeps only the pointer and never deletes it, so the backend must outlive its use here; null
// brings the default back.
void SetWindowBackend(WindowBackend* backend) { g_backend = backend; }

void PushActiveDialog(HWND dialog) { ActiveDialogs().push_back(dialog); }

// Searches from the innermost end, so a handle pushed twice loses its latest entry; a handle not
// in the list changes nothing.
void PopActiveDialog(HWND dialog) {
    std::vector<HWND>& dialogs = ActiveDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (*it == dialog) {
            // erase needs a forward iterator, and base() points one element past the reverse one,
            // hence the step first. With {A, B, A} and dialog A, it.base() is end(), while
            // next(it).base() is index 2, the last A.
            dialogs.erase(std::next(it).base());
            return;
        }
}

HWND InnermostDialog() { return ActiveDialogs().empty() ? nullptr : ActiveDialogs().back(); }

}  // namespace geo2d::mfc

#if !defined(_WIN32)

using geo2d::mfc::CurrentWindowBackend;

// A null or dead handle answers 0. A permanent CWnd takes the message before the backend's own
// procedure, which runs directly only for windows without one.
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd || !CurrentWindowBackend().IsWindow(hWnd)) return 0;
    if (CWnd* wnd = geo2d::mfc::PermanentWindow(hWnd)) return wnd->WindowProc(Msg, wParam, lParam);
    return CurrentWindowBackend().WindowProcedure(hWnd, Msg, wParam, lParam);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendMessage(hWnd, Msg, wParam, lParam);
}

BOOL IsWindow(HWND hWnd) { return hWnd && CurrentWindowBackend().IsWindow(hWnd) ? TRUE : FALSE; }

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) { return hDlg ? CurrentWindowBackend().GetDlgItem(hDlg, nIDDlgItem) : nullptr; }

int GetDlgCtrlID(HWND hWnd) { return hWnd ? CurrentWindowBackend().GetDlgCtrlID(hWnd) : 0; }

HWND GetParent(HWND hWnd) { return hWnd ? CurrentWindowBackend().GetParent(hWnd) : nullptr; }

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect || !IsWindow(hWnd)) return FALSE;
    *lpRect = CurrentWindowBackend().ClientRect(hWnd);
    return TRUE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    if (!IsWindow(hWnd)) return FALSE;
    // Sent as a message so that a CWnd's WindowProc sees the change of text; null text becomes
    // empty.
    return static_cast<BOOL>(SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")));
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // Terminated beforehand, so the caller reads an empty string even when the window is gone and
    // SendMessage answers 0 without touching the buffer.
    lpString[0] = '\0';
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthA(HWND hWnd) { return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0)); }

// No activation is tracked separately: the last dialog pushed counts as active, and without one
// the answer is null.
HWND GetActiveWindow() { return geo2d::mfc::InnermostDialog(); }

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    geo2d::mfc::MessageBoxRequest request;
    request.owner = hWnd;
    request.text = lpText ? lpText : "";
    request.caption = lpCaption ? lpCaption : "";
    request.flags = uType;
    return geo2d::mfc::AskForMessageBoxAnswer(request);
}

#endif  // _WIN32
