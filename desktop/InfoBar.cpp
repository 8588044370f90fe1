// The information bar (see InfoBar.h): the icon on the left, the text
// beside it as tall as its lines need, the Close button on the right.
#include "InfoBar.h"

#include <cassert>

#include "WindowClass.h"

namespace geo2d::desktop {
namespace {

// Shows a warning text in a child window and takes it away again, leaving the parent to make room
// for it. Show and Hide change only state and visibility, and answer whether the owner must lay
// out again. The owner then asks Height for the space at its width and hands the result to Place.
// UseDpi sets the scale and font both steps rely on, so it comes before them. Messages reach the
// object through the pointer kept in the window's user data.
const wchar_t kBarClass[] = L"Geo2D.InfoBar";
// Pixels at 96 dpi, scaled by Px before use: at 144 dpi the padding of 6 becomes 9 and the icon's
// 32 becomes 48.
constexpr int kPadding = 6;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kCloseId = 1;

void RegisterBarClass() {
    static bool registered = false;
    if (registered) return;
    RegisterChildClass(kBarClass, IDC_ARROW, COLOR_INFOBK);
    registered = true;
}

HWND Child(HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id) {
    HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return child;
}

}  // namespace

InfoBar::InfoBar(HWND parent, int id, std::function<void()> closed)
    : m_background(CreateSolidBrush(GetSysColor(COLOR_INFOBK))), m_closed(std::move(closed)) {
    RegisterBarClass();
    // Made without WS_VISIBLE, to agree with m_shown starting false.
    m_window = CreateWindowExW(0, kBarClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    assert(m_window && "the information bar is made");
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InfoBar::Procedure));
    m_icon = Child(m_window, L"STATIC", nullptr, SS_ICON, -1);
    SendMessageW(m_icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    m_text = Child(m_window, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, -1);
    m_close = Child(m_window, L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, kCloseId);
}

// The window can outlive this object: with its user data cleared, Procedure falls back to
// DefWindowProcW. That comes before the brush is deleted, since OnMessage hands the brush out.
InfoBar::~InfoBar() {
    if (IsWindow(m_window)) SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DeleteObject(m_background);
}

// Compares the text as given, not the control's copy, whose line breaks differ. After Hide the
// same text counts as new, because m_shown is tested first.
bool InfoBar::Show(const std::wstring& text) {
    if (m_shown && text == m_shownText) return false;
    m_shownText = text;
    // Static controls draw "\n" as a break only after "\r".
    std::wstring lines;
    for (wchar_t c : text) lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    SetWindowTextW(m_text, lines.c_str());
    m_shown = true;
    // SW_SHOWNA leaves the activation where it is, so a notice does not interrupt typing.
    ShowWindow(m_window, SW_SHOWNA);
    return true;
}

bool InfoBar::Hide() {
    if (!m_shown) return false;
    m_shown = false;
    ShowWindow(m_window, SW_HIDE);
    return true;
}

// The four paddings lie at both edges and on either side of the text: at 96 dpi a width of 400
// leaves 400 - 32 - 75 - 24 = 269. A narrow window can make this negative.
int InfoBar::TextWidth(int width) const { return width - Px(kIconSize) - Px(kButtonWidth) - 4 * Px(kPadding); }

void InfoBar::UseDpi(int dpi, HFONT font) {
    m_dpi = dpi > 0 ? dpi : 96;
    m_font = font;
    for (HWND child : {m_text, m_close})
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

int InfoBar::Height(int width) const {
    if (!Shown()) return 0;
    const int length = GetWindowTextLengthW(m_text);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(m_text, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    RECT needed{0, 0, TextWidth(width) > Px(20) ? TextWidth(width) : Px(20), 0};
    HDC dc = GetDC(m_text);
    // A fresh DC holds the system font, so the control's own is selected for the measured wrapping
    // to match the drawn one.
    HGDIOBJ before = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, text.c_str(), length, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, before);
    ReleaseDC(m_text, dc);
    // Never lower than the icon: at 96 dpi text 16 high gives 32 + 12 = 44, text 48 high gives 60.
    const int content = needed.bottom > Px(kIconSize) ? needed.bottom : Px(kIconSize);
    return content + 2 * Px(kPadding);
}

void InfoBar::Place(int width, int height) {
    MoveWindow(m_window, 0, 0, width, height, TRUE);
    // A hidden bar has Height 0; its children keep their places until it has room again.
    if (height <= 0) return;
    const int padding = Px(kPadding), icon = Px(kIconSize), button = Px(kButtonWidth);
    MoveWindow(m_icon, padding, padding, icon, icon, TRUE);
    MoveWindow(m_text, 2 * padding + icon, padding, TextWidth(width), height - 2 * padding, TRUE);
    MoveWindow(m_close, width - padding - button, padding, button, Px(kButtonHeight), TRUE);
}

LRESULT CALLBACK InfoBar::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<InfoBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->OnMessage(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT InfoBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_INFOTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_INFOBK));
        // The static control paints its background with this brush, which the bar still owns.
        return reinterpret_cast<LRESULT>(m_background);
    case WM_COMMAND:
        if (LOWORD(wParam) == kCloseId && HIWORD(wParam) == BN_CLICKED) {
            // Hidden before the owner is told, so that a layout run from m_closed already gets a
            // Height of 0.
            Hide();
            if (m_closed) m_closed();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

}  // namespace geo2d::desktop
