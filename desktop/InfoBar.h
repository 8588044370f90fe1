// The information bar above the workspace tree: a few lines a person sees
// without looking for them (the workspace holds objects it does not show),
// on the colours of the system's tooltips with the system's warning icon,
// and a Close button that puts it away until it is shown again.
//
// A child window of the main window, destroyed with it; the bar's icon,
// text and button are its own children. Hidden until Show; the owner is
// told through `closed` when the person closes it, to lay its window out
// again. Every call comes on the user-interface thread that made it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace geo2d::desktop {

class InfoBar final {
public:
    InfoBar(HWND parent, int id, std::function<void()> closed);
    InfoBar(const InfoBar&) = delete;
    InfoBar& operator=(const InfoBar&) = delete;
    ~InfoBar();

    // Shows the text (UTF-16, lines split at '\n'); the owner lays the bar
    // out afresh when the answer is true (it was hidden, or its text was
    // another).
    bool Show(const std::wstring& text);
    // True when it was shown.
    bool Hide();
    // Whether it is shown (in a window that may itself be hidden yet).
    bool Shown() const { return m_shown; }
    // The height it needs at this width to show all of its text; 0 when
    // hidden.
    int Height(int width) const;
    // Puts the bar at the top of its parent, as wide as given.
    void Place(int width, int height);
    // Lays the bar out for a display of dpi, its texts in font (borrowed
    // until the next call; null: the default GUI font).
    void UseDpi(int dpi, HFONT font);

    HWND Handle() const { return m_window; }
    HWND TextWindow() const { return m_text; }
    HWND CloseButton() const { return m_close; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int TextWidth(int width) const;
    int Px(int pixels) const { return MulDiv(pixels, m_dpi, 96); }

    HWND m_window = nullptr;
    HWND m_icon = nullptr;
    HWND m_text = nullptr;
    HWND m_close = nullptr;
    HBRUSH m_background = nullptr;
    bool m_shown = false;
    int m_dpi = 96;
    HFONT m_font = nullptr;
    std::wstring m_shownText;
    std::function<void()> m_closed;
};

}  // namespace geo2d::desktop
