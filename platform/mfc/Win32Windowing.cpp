// The inner half of the Win32 window backend, on user32 and the common
// controls: real modal dialogs from a module's RT_DIALOG templates,
// subclassed windows whose messages reach the framework first, a CBT hook
// that finds every message box when it is activated, and a person's input
// delivered through the message queue and the dialog manager.
//
// Invariants: a window is in Subclassed() exactly while its procedure is
// ours; a dialog is in Running() from its WM_INITDIALOG until DialogBox
// returns, innermost last; a message box is in Answered() from its first
// activation until it is destroyed, so that it is answered once.
//
// Dialogs are built and windows subclassed in their Unicode forms: an ANSI
// edit box under Wine takes the two bytes of a CP936 character sent as two
// WM_CHAR messages for two characters, so typing arrives as UTF-16
// characters. The framework's own messages are ANSI (SendMessageA), and
// the system converts their texts both ways; a text-bearing message that
// reaches a message map arrives in its UTF-16 form.
//
// No C++ exception crosses user32: one thrown by the framework inside a
// message is kept, the innermost running dialog is ended, and the exception
// is thrown again when that dialog's RunModal returns.
#include "platform/mfc/Win32Windowing.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <set>
#include <unordered_map>
#include <utility>

namespace geo2d::mfc::win32 {
namespace {

Router g_router{};
HWND g_helper = nullptr;
std::exception_ptr g_pending;

struct RunningDialog {
    HWND window;
    ModalDialogEvents* events;
};

std::unordered_map<HWND, WNDPROC>& Subclassed() {
    static auto* windows = new std::unordered_map<HWND, WNDPROC>();
    return *windows;
}

std::vector<RunningDialog>& Running() {
    static auto* dialogs = new std::vector<RunningDialog>();
    return *dialogs;
}

std::set<HWND>& Answered() {
    static auto* boxes = new std::set<HWND>();
    return *boxes;
}

// Posted to a dialog from its WM_INITDIALOG: the first message its modal
// loop takes, so the framework acts from inside that loop.
UINT WaitingForInputMessage() {
    static const UINT message = RegisterWindowMessageW(L"Geo2D.WaitingForInput");
    return message;
}

// Posted to the helper window when a message box is activated; wParam is
// the box. Its own modal loop delivers it.
UINT AnswerMessageBoxMessage() {
    static const UINT message = RegisterWindowMessageW(L"Geo2D.AnswerMessageBox");
    return message;
}

RunningDialog* FindRunning(HWND window) {
    for (RunningDialog& dialog : Running())
        if (dialog.window == window) return &dialog;
    return nullptr;
}

void KeepException() {
    if (!g_pending) g_pending = std::current_exception();
    if (!Running().empty()) EndDialog(Running().back().window, IDCANCEL);
}

std::string WindowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], length + 1)));
    return text;
}

// ---------------------------------------------------------------- message routing

// The window goes: the framework forgets it, and its own procedure is put
// back for the rest of its destruction.
LRESULT Unsubclass(HWND window, WNDPROC original, WPARAM wParam, LPARAM lParam) {
    try {
        g_router.destroyed(window);
    } catch (...) {
        KeepException();
    }
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    Subclassed().erase(window);
    return CallWindowProcW(original, window, WM_NCDESTROY, wParam, lParam);
}

// The dialog manager shows a modal dialog when its loop first runs dry; a
// person acts on it only once it is there.
void StartWaitingForInput(HWND window) {
    RunningDialog* dialog = FindRunning(window);
    if (!dialog) return;
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNORMAL);
    dialog->events->WaitingForInput();
}

LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Subclassed().find(window);
    if (it == Subclassed().end()) return DefWindowProcW(window, message, wParam, lParam);
    WNDPROC original = it->second;
    if (message == WM_NCDESTROY) return Unsubclass(window, original, wParam, lParam);
    try {
        if (message == WaitingForInputMessage()) {
            StartWaitingForInput(window);
            return 0;
        }
        bool handled = true;
        LRESULT result = g_router.deliver(window, message, wParam, lParam, &handled);
        if (handled) return result;
    } catch (...) {
        KeepException();
        return 0;
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

// A modal dialog opens centred over its owner (over the work area when it
// has none), kept inside the work area, as the framework's dialogs do; the
// templates give no position of their own.
void CenterOverOwner(HWND dialog) {
    RECT area{}, box{}, over{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &over)) over = area;
    if (!GetWindowRect(dialog, &box)) return;
    const LONG width = box.right - box.left, height = box.bottom - box.top;
    LONG left = over.left + (over.right - over.left - width) / 2;
    LONG top = over.top + (over.bottom - over.top - height) / 2;
    left = std::max(area.left, std::min(left, area.right - width));
    top = std::max(area.top, std::min(top, area.bottom - height));
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* events = reinterpret_cast<ModalDialogEvents*>(lParam);
    Running().push_back(RunningDialog{window, events});
    CenterOverOwner(window);
    Subclass(window);
    try {
        if (events->Opened(window)) PostMessageW(window, WaitingForInputMessage(), 0, 0);
    } catch (...) {
        KeepException();
    }
    return TRUE;
}

// ---------------------------------------------------------------- message boxes

// A message box of this thread: a dialog the framework did not build whose
// controls are a message box's alone (its text, the static 0xFFFF; an icon;
// push buttons). The system's other dialogs of this thread, the common
// file dialogs with their edit boxes and lists, are the person's to answer.
// The hook also sees windows of other programs that this thread activates
// (the next one on the desktop when a dialog of ours goes); those are not
// ours to answer.
bool IsMessageBox(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return false;
    wchar_t className[16] = {0};
    GetClassNameW(window, className, 16);
    if (lstrcmpW(className, L"#32770") != 0 || FindRunning(window)) return false;
    bool hasText = false;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t childClass[16] = {0};
        GetClassNameW(child, childClass, 16);
        if (lstrcmpiW(childClass, L"Static") == 0) hasText = hasText || GetDlgCtrlID(child) == 0xFFFF;
        else if (lstrcmpiW(childClass, L"Button") != 0) return false;
    }
    return hasText;
}

UINT ButtonsOf(HWND box) {
    auto has = [box](int id) { return GetDlgItem(box, id) != nullptr; };
    if (has(IDYES) && has(IDNO)) return has(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
    if (has(IDABORT)) return MB_ABORTRETRYIGNORE;
    if (has(IDRETRY)) return MB_RETRYCANCEL;
    if (has(IDCANCEL)) return MB_OKCANCEL;
    return MB_OK;
}

// The icon is the box's one SS_ICON static; its picture is one of the
// shared system icons, the same handle LoadIcon gives.
UINT IconOf(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        const std::pair<LPCSTR, UINT> icons[] = {{IDI_HAND, MB_ICONHAND},
                                                  {IDI_QUESTION, MB_ICONQUESTION},
                                                  {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                                  {IDI_ASTERISK, MB_ICONASTERISK}};
        for (const auto& [name, flag] : icons)
            if (icon && icon == LoadIconA(nullptr, name)) return flag;
    }
    return 0;
}

// MB_DEFBUTTON1, 2, 3...: the place, counted from the left, of the button
// drawn as the default one (the dialog manager gives it BS_DEFPUSHBUTTON).
UINT DefaultButtonOf(HWND box) {
    std::vector<std::pair<LONG, bool>> buttons;  // left edge, default
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        if (id < IDOK || id > IDNO || !IsWindowVisible(child)) continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        bool isDefault = (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        buttons.emplace_back(rect.left, isDefault);
    }
    std::sort(buttons.begin(), buttons.end());
    for (size_t place = 0; place < buttons.size(); ++place)
        if (buttons[place].second) return static_cast<UINT>(place) << 8;
    return 0;
}

void AnswerMessageBox(HWND box) {
    if (!IsWindow(box)) return;
    std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    UINT flags = ButtonsOf(box) | IconOf(box) | DefaultButtonOf(box);
    int answer = g_router.answerMessageBox(box, GetWindow(box, GW_OWNER), text, WindowText(box), flags);
    if (HWND button = GetDlgItem(box, answer)) SendMessageW(button, BM_CLICK, 0, 0);
    if (IsWindow(box)) EndDialog(box, answer);  // a button that did not end it
}

LRESULT CALLBACK HelperProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != AnswerMessageBoxMessage()) return DefWindowProcW(window, message, wParam, lParam);
    HWND box = reinterpret_cast<HWND>(wParam);
    try {
        AnswerMessageBox(box);
    } catch (...) {
        if (!g_pending) g_pending = std::current_exception();
        if (IsWindow(box)) EndDialog(box, IDCANCEL);
    }
    return 0;
}

LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && IsMessageBox(window) && Answered().insert(window).second)
        PostMessageW(g_helper, AnswerMessageBoxMessage(), wParam, 0);
    // Every window of this thread that goes is forgotten by the framework,
    // subclassed or not (GetDlgItem may have made a CWnd for any control).
    if (code == HCBT_DESTROYWND) {
        Answered().erase(window);
        try {
            g_router.destroyed(window);
        } catch (...) {
            KeepException();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// ---------------------------------------------------------------- input

HWND InnermostDialog() { return Running().empty() ? nullptr : Running().back().window; }

// What the modal loop does with the messages already queued: the dialog
// manager first, then the window's procedure. Posted messages only, so
// that painting and timers wait for the loop.
//
// A peek filtered to posted messages that handles a message sent by
// another thread answers "none" for the rest of that call, however many
// posted ones wait. Such messages come whenever another program takes the
// activation (the focus change reaches this thread as sent messages), so
// the queue's own state, not one peek's answer, says when every posted
// message is handled: the dialog manager's IDCANCEL for the close box is
// one of them.
bool PostedMessagesWait() { return (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0; }

void Settle() {
    MSG msg;
    for (;;) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) {
            if (PostedMessagesWait()) continue;
            return;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        HWND dialog = InnermostDialog();
        if (dialog && IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One message of a person's input, handled as the modal loop handles what
// it takes from the queue: the dialog manager first, then the window's
// procedure. Delivered at once rather than queued, so that nothing another
// program does to the desktop meanwhile (taking the activation, and with it
// the capture) comes between a button's press and its release.
void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND dialog = InnermostDialog();
    // A person works in the dialog in front: one taken to the back by
    // another program is brought forward first.
    if (dialog && GetActiveWindow() != dialog) SetActiveWindow(dialog);
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    if (dialog && IsDialogMessageW(dialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

LPARAM KeyData(WORD key, bool release) {
    LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
    return release ? data | 0xC0000000 : data;
}

void DeliverKey(HWND focus, WORD key) {
    Deliver(focus, WM_KEYDOWN, key, KeyData(key, false));
    Deliver(focus, WM_KEYUP, key, KeyData(key, true));
}

}  // namespace

void Install(const Router& router) {
    assert(!g_helper && "the Win32 windowing is installed once");
    g_router = router;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW helperClass{};
    helperClass.lpfnWndProc = HelperProcedure;
    helperClass.hInstance = GetModuleHandleW(nullptr);
    helperClass.lpszClassName = L"Geo2D.ModalHelper";
    RegisterClassW(&helperClass);
    g_helper = CreateWindowExW(0, helperClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               helperClass.hInstance, nullptr);
    SetWindowsHookExW(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
}

Long RunModal(Handle module, unsigned templateId, unsigned short language, Handle owner,
              ModalDialogEvents& events) {
    auto instance = static_cast<HINSTANCE>(module);
    LPCSTR name = MAKEINTRESOURCEA(templateId);
    HRSRC found = FindResourceExA(instance, RT_DIALOG, name, language);
    if (!found) found = FindResourceA(instance, name, RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    auto* dialogTemplate = loaded ? static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)) : nullptr;
    if (!dialogTemplate) return -1;
    INT_PTR result = DialogBoxIndirectParamW(instance, dialogTemplate, static_cast<HWND>(owner), DialogProcedure,
                                             reinterpret_cast<LPARAM>(&events));
    auto& running = Running();
    for (auto it = running.begin(); it != running.end(); ++it)
        if (it->events == &events) {
            running.erase(it);
            break;
        }
    // The dialog that opened this one is active again, as its owner would
    // be, even when another program's window took the activation meanwhile.
    if (HWND outer = InnermostDialog(); outer && GetActiveWindow() != outer) SetActiveWindow(outer);
    if (g_pending) std::rethrow_exception(std::exchange(g_pending, nullptr));
    return result;
}

void EndModal(Handle dialog, Long result) { EndDialog(static_cast<HWND>(dialog), result); }

void Subclass(Handle handle) {
    auto window = static_cast<HWND>(handle);
    if (!IsWindow(window) || Subclassed().count(window)) return;
    auto original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure)));
    Subclassed()[window] = original;
}

Long CallWindowProcedure(Handle handle, unsigned message, Word wParam, Long lParam) {
    auto window = static_cast<HWND>(handle);
    auto it = Subclassed().find(window);
    if (it == Subclassed().end()) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(it->second, window, message, wParam, lParam);
}

std::vector<Handle> Children(Handle dialog) {
    std::vector<Handle> children;
    for (HWND child = GetWindow(static_cast<HWND>(dialog), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The press and the release back to back: the list view takes the press
// (choosing the row, taking the capture) and sends NM_CLICK on the release.
void Click(Handle handle, long x, long y) {
    auto window = static_cast<HWND>(handle);
    LPARAM at = MAKELPARAM(x, y);
    Deliver(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Deliver(window, WM_LBUTTONUP, 0, at);
    Settle();
}

void PressKey(Handle handle, unsigned short virtualKey) {
    auto window = static_cast<HWND>(handle);
    HWND focus = window;
    if (GetParent(window)) SetFocus(window);  // a control: the person moved there first
    else if (HWND current = GetFocus(); current && IsChild(window, current)) focus = current;
    DeliverKey(focus, virtualKey);
    Settle();
}

void PushButton(Handle button) {
    SendMessageW(static_cast<HWND>(button), BM_CLICK, 0, 0);
    Settle();
}

// The dialog manager answers SC_CLOSE with a posted IDCANCEL command.
void SystemCommand(Handle window, Word command) {
    Deliver(static_cast<HWND>(window), WM_SYSCOMMAND, command, 0);
    Settle();
}

// The characters arrive as the keyboard and input method deliver them, in
// UTF-16; a DBCS text is decoded from the ANSI code page first.
void Type(Handle handle, const std::string& text) {
    auto edit = static_cast<HWND>(handle);
    SetFocus(edit);
    DeliverKey(edit, VK_END);
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring characters(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &characters[0], length);
    for (wchar_t character : characters) Deliver(edit, WM_CHAR, character, 1);
    Settle();
}

void Clear(Handle handle) {
    auto edit = static_cast<HWND>(handle);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    DeliverKey(edit, VK_DELETE);
    Settle();
}

}  // namespace geo2d::mfc::win32
