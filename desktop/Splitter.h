// The movable bar between the main window's left column (the tree) and its
// right column (the panes beside it). A person drags it with the mouse, or,
// once it has the focus (View > Move Splitter), moves it with Left and
// Right (Ctrl for larger steps), Enter keeping the place and Esc going back
// to where it was; the focus then goes back to the window. Either column
// keeps a least width, so that neither can be dragged away.
//
// The place is the left column's width in pixels at 96 DPI, so that it
// means the same on any display and across restarts; kDefault until it is
// set, which splits three to two.
//
// A child window of the main window, destroyed with it; `moved` is called
// each time the place changes, for the owner to lay itself out again.
// Every call comes on the user-interface thread that made it.
#pragma once

#include <windows.h>

#include <functional>

namespace geo2d::desktop {

class Splitter final {
public:
    static constexpr int kDefault = -1;

    struct Columns {
        RECT left;
        RECT right;
    };

    Splitter(HWND parent, int id, std::function<void()> moved);
    Splitter(const Splitter&) = delete;
    Splitter& operator=(const Splitter&) = delete;
    ~Splitter();

    HWND Handle() const { return m_window; }
    // The place (96-DPI pixels, or kDefault) and setting it; the owner lays
    // out afresh after setting it.
    int Position() const { return m_position; }
    void SetPosition(int position) { m_position = position < 0 ? kDefault : position; }

    // Puts the bar into body (client coordinates of the parent) at the
    // display's dpi, the place held within the limits, and answers the two
    // columns beside it.
    Columns Place(const RECT& body, int dpi);

    // Gives the bar the keyboard, for the arrow keys.
    void TakeKeyboard();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnKey(WPARAM key);
    void DragTo(int parentX);
    void MoveTo(int leftWidth);
    int Scaled(int pixels) const { return MulDiv(pixels, m_dpi, 96); }

    HWND m_window = nullptr;
    std::function<void()> m_moved;
    int m_position = kDefault;
    int m_dpi = 96;
    RECT m_body{};
    int m_leftWidth = 0;  // the left column as last placed, in pixels
    int m_grab = 0;       // where in the bar the drag took it
    int m_before = kDefault;  // the place when the keyboard took it
    bool m_dragging = false;
};

}  // namespace geo2d::desktop
