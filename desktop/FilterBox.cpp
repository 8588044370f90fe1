// The filter box (see FilterBox.h).
#include "FilterBox.h"

#include <commctrl.h>

#include "WindowText.h"

namespace geo2d::desktop {
namespace {

const wchar_t kCue[] = L"Filter by name, alias or type (Ctrl+F)";

}  // namespace

FilterBox::FilterBox(HWND parent, int id, std::function<void(const std::string&)> changed, std::function<void()> left)
    : m_window(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                               0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr)),
      m_changed(std::move(changed)),
      m_left(std::move(left)) {
    SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The cue is drawn also while the box has the focus, so that Ctrl+F
    // shows what the caret is in; by the box itself where its class draws
    // cues (the common controls' own edit box), else by this one.
    m_drawsCue = !SendMessageW(m_window, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(kCue));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FilterBox::Procedure)));
}

FilterBox::~FilterBox() {
    if (!IsWindow(m_window)) return;
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_procedure));
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
}

LRESULT CALLBACK FilterBox::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FilterBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

// Esc, Enter and Down leave the box; their characters never reach the
// edit box, which would beep at them.
LRESULT FilterBox::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | CallWindowProcW(m_procedure, m_window, message, wParam, lParam);
    if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN || wParam == VK_DOWN)) {
        if (wParam == VK_ESCAPE) Clear();
        if (m_left) m_left();
        return 0;
    }
    if (message == WM_CHAR && (wParam == 0x1B || wParam == L'\r')) return 0;
    const LRESULT result = CallWindowProcW(m_procedure, m_window, message, wParam, lParam);
    if (message == WM_PAINT && m_drawsCue && GetWindowTextLengthW(m_window) == 0) DrawCue();
    return result;
}

// In the colour of grey text, where the box's own text starts.
void FilterBox::DrawCue() const {
    RECT area{};
    SendMessageW(m_window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    HDC dc = GetDC(m_window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_window, WM_GETFONT, 0, 0)));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, kCue, -1, &area, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
}

void FilterBox::Focus() {
    SetFocus(m_window);
    SendMessageW(m_window, EM_SETSEL, 0, -1);
}

void FilterBox::Clear() {
    if (GetWindowTextLengthW(m_window) > 0) SetWindowTextW(m_window, L"");
}

int FilterBox::Height() const {
    HDC screen = GetDC(m_window);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(m_window, screen);
    return metrics.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE) + 6;
}

bool FilterBox::Command(WPARAM wParam, LPARAM lParam) {
    if (reinterpret_cast<HWND>(lParam) != m_window) return false;
    if (HIWORD(wParam) == EN_SETFOCUS && m_focused) m_focused();
    if (HIWORD(wParam) != EN_CHANGE || !m_changed) return true;
    const int length = GetWindowTextLengthW(m_window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(m_window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    m_changed(ToLibraryText(text));
    return true;
}

}  // namespace geo2d::desktop
