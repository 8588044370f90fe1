// The inner half of the Win32 window backend: everything that calls user32
// and the common controls, compiled against the real Windows headers alone.
// The framework's own declarations of the Win32 subset cannot share a
// translation unit with those headers, so this interface speaks in plain
// types: handles are void*, message parameters pointer-wide integers, and
// the framework is reached back through the Router it installs.
//
// Everything here runs on the user-interface thread, the thread that
// installed the router.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace geo2d::mfc::win32 {

using Handle = void*;          // HWND, HINSTANCE
using Word = std::uintptr_t;   // WPARAM
using Long = std::intptr_t;    // LPARAM, LRESULT, INT_PTR

// How messages and message boxes reach the framework.
struct Router {
    // A message to a subclassed window. Sets *handled to false to pass it on
    // to the window's own procedure.
    Long (*deliver)(Handle window, unsigned message, Word wParam, Long lParam, bool* handled);
    // A window of this thread is going; its handle is still valid. Called
    // for every window, and again at WM_NCDESTROY for subclassed ones.
    void (*destroyed)(Handle window);
    // A message box of the process has opened (any module's MessageBoxA):
    // answers the button to press. flags are the MB_ buttons, icon and
    // default button read back from the box.
    int (*answerMessageBox)(Handle box, Handle owner, const std::string& text, const std::string& caption,
                            unsigned flags);
};

// Installs the router and starts watching for message boxes on this thread
// (a CBT hook). Once per process, before any other call.
void Install(const Router& router);

// A modal dialog's life as the framework takes part in it.
class ModalDialogEvents {
public:
    // The dialog and its controls exist (WM_INITDIALOG). Answers whether the
    // dialog still runs (false: it was ended from inside).
    virtual bool Opened(Handle dialog) = 0;
    // The modal loop is about to wait for the user for the first time: the
    // dialog is shown and active. Called once, from inside the loop.
    virtual void WaitingForInput() = 0;

protected:
    ~ModalDialogEvents() = default;
};

// Runs a modal dialog on template templateId (language first, then any
// language) of module, owned by owner (disabled meanwhile). Answers the
// EndModal result, or -1 when the module has no such template.
Long RunModal(Handle module, unsigned templateId, unsigned short language, Handle owner,
              ModalDialogEvents& events);
// Ends the modal loop of dialog once the current message returns.
void EndModal(Handle dialog, Long result);

// Makes a window's messages go through Router::deliver first.
void Subclass(Handle window);
// The window's own procedure (the one Subclass replaced), or the default
// one for windows never subclassed.
Long CallWindowProcedure(Handle window, unsigned message, Word wParam, Long lParam);

// The dialog's controls in template order.
std::vector<Handle> Children(Handle dialog);

// What a person does, delivered the way the system delivers it, and
// processed as the modal loop would before the next action:
// a left click at client coordinates (x, y) of window;
void Click(Handle window, long x, long y);
// a key pressed and released with the keyboard focus on window (a control
// or the dialog itself), through the dialog manager;
void PressKey(Handle window, unsigned short virtualKey);
// a push button clicked (BM_CLICK);
void PushButton(Handle button);
// a command of the window menu (SC_CLOSE: the close box);
void SystemCommand(Handle window, Word command);
// text typed at the end of an edit box, one character at a time; text is
// in the ANSI code page;
void Type(Handle edit, const std::string& text);
// the whole text of an edit box selected and deleted.
void Clear(Handle edit);

}  // namespace geo2d::mfc::win32
