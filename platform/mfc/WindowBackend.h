// The windowing behind the framework classes: what builds a dialog's
// window and controls from its template and runs its modal loop, runs the
// window classes' own procedures (edit boxes, buttons, list views, the
// dialog manager), keeps their state, and delivers a person's input. The
// framework above speaks to it only through this interface and window
// messages, so that the in-memory backend (the default on Linux) and the
// one on real Win32 windows (the default on Windows) are interchangeable.
//
// A message reaches a window with a permanent CWnd at its WindowProc first
// (in memory because ::SendMessage looks the CWnd up, on Win32 because the
// window is subclassed); CWnd::DefWindowProc then comes back here to the
// window's own procedure. A window that goes takes its CWnd attachments
// with it (ForgetWindow), whichever way it is destroyed.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/ResourceTable.h"

namespace geo2d::mfc {

// A modal dialog's life as the framework takes part in it; called by the
// backend on the UI thread.
class ModalEvents {
public:
    // The dialog's window and controls exist. Answers whether the dialog
    // still runs (false: it was ended from inside).
    virtual bool Opened(HWND dialog) = 0;
    // The modal loop waits for the user for the first time; called once,
    // from inside the loop. The dialog must have ended when this returns.
    virtual void WaitingForInput() = 0;

protected:
    ~ModalEvents() = default;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Builds the dialog of resource (found in module) owned by owner, runs
    // its modal loop with events and destroys it again; the dialog window's
    // text is the caption, the controls are its children in template order.
    // Answers the EndModal result, -1 when the dialog could not be built.
    // UI thread.
    virtual INT_PTR RunModal(const DialogResource& resource, HINSTANCE module, HWND owner, ModalEvents& events) = 0;
    // Ends the modal loop of dialog with result once the current message
    // has been handled.
    virtual void EndModal(HWND dialog, INT_PTR result) = 0;
    // Makes the window's messages reach its permanent CWnd.
    virtual void Subclass(HWND window) = 0;
    virtual bool IsWindow(HWND window) const = 0;
    // The window class's own procedure (what DefWindowProc runs).
    virtual LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual HWND GetDlgItem(HWND dialog, int id) const = 0;
    virtual int GetDlgCtrlID(HWND window) const = 0;
    virtual HWND GetParent(HWND window) const = 0;
    // The dialog's controls in template order (the template's control i is
    // child i).
    virtual std::vector<HWND> Children(HWND dialog) const = 0;
    // The client area in pixels, origin at the top left.
    virtual RECT ClientRect(HWND window) const = 0;

    // A person's input. Each returns once the window has handled it:
    // a left click at client coordinates of window;
    virtual void Click(HWND window, POINT at) = 0;
    // a key pressed and released on a control (which gets the focus first)
    // or on the dialog (the key goes to its focused control, through the
    // dialog manager);
    virtual void PressKey(HWND window, WORD key) = 0;
    // a push button clicked (BM_CLICK);
    virtual void PushButton(HWND button) = 0;
    // a command of the window menu, such as SC_CLOSE for the close box;
    virtual void SystemCommand(HWND window, WPARAM command) = 0;
    // CP936 text typed at the end of an edit box;
    virtual void Type(HWND edit, const std::string& text) = 0;
    // the edit box's whole text selected and deleted.
    virtual void Clear(HWND edit) = 0;
};

// The backend in use: the platform's default unless another was installed.
WindowBackend& CurrentWindowBackend();
// Installs a backend (null: back to the default); not owned. Only while no
// window exists.
WINUSERAPI void SetWindowBackend(WindowBackend* backend);

}  // namespace geo2d::mfc
