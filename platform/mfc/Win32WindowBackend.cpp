// The Win32 window backend's outer half: the WindowBackend interface in the
// framework's own types, and the router through which the inner half
// (Win32Windowing, on the real Windows headers) hands messages to CWnd
// objects and message boxes to the modal seam.
#include "platform/mfc/Win32WindowBackend.h"

#include "platform/mfc/Internal.h"
#include "platform/mfc/ModalSeam.h"
#include "platform/mfc/Win32Windowing.h"

namespace geo2d::mfc {
namespace {

win32::Long Deliver(win32::Handle window, unsigned message, win32::Word wParam, win32::Long lParam, bool* handled) {
    CWnd* wnd = PermanentWindow(static_cast<HWND>(window));
    *handled = wnd != nullptr;
    return wnd ? wnd->WindowProc(message, wParam, lParam) : 0;
}

void Destroyed(win32::Handle window) { ForgetWindow(static_cast<HWND>(window)); }

int AnswerMessageBox(win32::Handle box, win32::Handle owner, const std::string& text, const std::string& caption,
                     unsigned flags) {
    MessageBoxRequest request;
    request.owner = static_cast<HWND>(owner);
    request.box = static_cast<HWND>(box);
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    return AskForMessageBoxAnswer(request);
}

// The framework's events of one modal loop, passed through.
class Events final : public win32::ModalDialogEvents {
public:
    explicit Events(ModalEvents& events) : m_events(events) {}
    bool Opened(win32::Handle dialog) override { return m_events.Opened(static_cast<HWND>(dialog)); }
    void WaitingForInput() override { m_events.WaitingForInput(); }

private:
    ModalEvents& m_events;
};

class Win32WindowBackend final : public WindowBackend {
public:
    Win32WindowBackend() { win32::Install(win32::Router{&Deliver, &Destroyed, &AnswerMessageBox}); }

    INT_PTR RunModal(const DialogResource& resource, HINSTANCE module, HWND owner, ModalEvents& events) override {
        Events passed(events);
        return win32::RunModal(module, resource.id, resource.language, owner, passed);
    }
    void EndModal(HWND dialog, INT_PTR result) override { win32::EndModal(dialog, result); }
    void Subclass(HWND window) override { win32::Subclass(window); }
    bool IsWindow(HWND window) const override { return ::IsWindow(window) != FALSE; }
    LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        return win32::CallWindowProcedure(window, message, wParam, lParam);
    }
    HWND GetDlgItem(HWND dialog, int id) const override { return ::GetDlgItem(dialog, id); }
    int GetDlgCtrlID(HWND window) const override { return ::GetDlgCtrlID(window); }
    HWND GetParent(HWND window) const override { return ::GetParent(window); }
    std::vector<HWND> Children(HWND dialog) const override {
        std::vector<HWND> children;
        for (win32::Handle child : win32::Children(dialog)) children.push_back(static_cast<HWND>(child));
        return children;
    }
    RECT ClientRect(HWND window) const override {
        RECT rect{0, 0, 0, 0};
        ::GetClientRect(window, &rect);
        return rect;
    }
    void Click(HWND window, POINT at) override { win32::Click(window, at.x, at.y); }
    void PressKey(HWND window, WORD key) override { win32::PressKey(window, key); }
    void PushButton(HWND button) override { win32::PushButton(button); }
    void SystemCommand(HWND window, WPARAM command) override { win32::SystemCommand(window, command); }
    void Type(HWND edit, const std::string& text) override { win32::Type(edit, text); }
    void Clear(HWND edit) override { win32::Clear(edit); }
};

// Made while the platform loads, on the thread that loads it (the host's
// user-interface thread), so that message boxes are watched before any
// dialog ran.
[[maybe_unused]] WindowBackend& g_loaded = Win32Backend();

}  // namespace

WindowBackend& Win32Backend() {
    static Win32WindowBackend* backend = new Win32WindowBackend();
    return *backend;
}

}  // namespace geo2d::mfc
