// The filter box above the workspace tree: a one-line edit box with a cue
// text saying what it does. Each change of its text is handed to `changed`
// (CP936); Esc in it clears it and hands the focus back (`left`), and so
// do the Down arrow and Enter, keeping the text.
//
// A child of the main window, destroyed with it; the box owns nothing
// else. The owner forwards the parent's WM_COMMAND to Command. Every call
// comes on the user-interface thread that made it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace geo2d::desktop {

class FilterBox final {
public:
    FilterBox(HWND parent, int id, std::function<void(const std::string&)> changed, std::function<void()> left);
    FilterBox(const FilterBox&) = delete;
    FilterBox& operator=(const FilterBox&) = delete;
    ~FilterBox();

    HWND Handle() const { return m_window; }
    // The caret into the box, its text selected (Ctrl+F).
    void Focus();
    // Empties the box; `changed` is told.
    void Clear();
    // The height the box takes, for its font.
    int Height() const;

    // Called each time the box takes the keyboard focus.
    void OnFocus(std::function<void()> focused) { m_focused = std::move(focused); }

    // The parent's WM_COMMAND; true when it came from the box.
    bool Command(WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void DrawCue() const;

    HWND m_window = nullptr;
    WNDPROC m_procedure = nullptr;
    bool m_drawsCue = false;
    std::function<void(const std::string&)> m_changed;
    std::function<void()> m_left;
    std::function<void()> m_focused;
};

}  // namespace geo2d::desktop
