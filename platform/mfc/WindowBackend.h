// The windowing behind the framework classes: what creates a dialog's
// window and controls from its template, runs the window classes' own
// procedures (edit boxes, buttons, list views, the dialog manager), and
// keeps their state. The framework above speaks to it only through this
// interface and window messages, so a backend on real windows can take the
// place of the in-memory one without anything above knowing.
//
// Messages between windows go through ::SendMessage, which hands a window
// with a permanent CWnd to its WindowProc first; CWnd::DefWindowProc then
// comes back here to the window's own procedure.
#pragma once

#include <vector>

#include "platform/mfc/ResourceTable.h"

namespace geo2d::mfc {

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Creates a dialog's window with every control of its template, in
    // template order; the dialog window's text is the caption. UI thread.
    virtual HWND CreateDialogWindow(const DialogResource& resource, HWND owner) = 0;
    // Destroys a window and its children; later messages to them answer 0.
    virtual void DestroyWindow(HWND window) = 0;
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
};

// The backend in use: the in-memory one unless another was installed.
WindowBackend& CurrentWindowBackend();
// Installs a backend (null: back to the in-memory one); not owned. Only
// while no window exists.
WINUSERAPI void SetWindowBackend(WindowBackend* backend);

}  // namespace geo2d::mfc
