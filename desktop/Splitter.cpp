// The splitter bar (see Splitter.h): a window of its own class with the
// sizing cursor; a drag holds the mouse capture from the press to the
// release, and the columns follow every move.
#include "Splitter.h"

#include <windowsx.h>

#include <algorithm>
#include <cassert>

#include "WindowClass.h"

namespace geo2d::desktop {
namespace {

const wchar_t kSplitterClass[] = L"Geo2D.Splitter";
// In pixels at 96 DPI: the bar, the least width of a column, and the steps
// of the arrow keys without and with Ctrl.
constexpr int kBar = 6, kLeast = 120, kStep = 10, kLargeStep = 50;

void RegisterSplitterClass() {
    // A plain flag with no lock is enough, as splitters are made on the user-interface thread.
    static bool registered = false;
    if (registered) return;
    RegisterChildClass(kSplitterClass, IDC_SIZEWE, COLOR_BTNFACE);
    registered = true;
}

}  // namespace

Splitter::Splitter(HWND parent, int id, std::function<void()> moved) : m_moved(std::move(moved)) {
    RegisterSplitterClass();
    m_window = CreateWindowExW(0, kSplitterClass, L"Splitter", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    assert(m_window && "the splitter is made");
    // The object is stored before the procedure is switched, so Procedure finds it from its first
    // message on. Messages sent during CreateWindowExW go to the class's own procedure.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Splitter::Procedure));
}

Splitter::~Splitter() {
    // The parent may have destroyed the bar already. If the window is still there, it is cut loose
    // from this object, so that later messages do not reach freed memory.
    if (IsWindow(m_window)) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    }
}

// Keeps the body, the DPI and the resulting width, from which drags and arrow keys reckon, so it
// has to run before either. The limits are applied to the local width alone: m_position stays as
// chosen, and a window made wide again gets the chosen place back.
Splitter::Columns Splitter::Place(const RECT& body, int dpi) {
    m_dpi = dpi > 0 ? dpi : 96;
    m_body = body;
    const int width = std::max(0, static_cast<int>(body.right - body.left)), bar = Scaled(kBar);
    // At 96 DPI a body 1000 wide splits by default at 600, with the right column starting at 606.
    // A position of 200 becomes 300 pixels at 144 DPI.
    int left = m_position == kDefault ? width * 3 / 5 : Scaled(m_position);
    const int least = Scaled(kLeast);
    // Under 246 pixels at 96 DPI (two columns of 120 and the bar of 6) both least widths cannot be
    // kept, and std::clamp would get a lower bound above its upper one. The bar then goes to the
    // middle: a width of 206 gives 100.
    if (width < 2 * least + bar) left = std::max(0, (width - bar) / 2);
    else left = std::clamp(left, least, width - bar - least);
    m_leftWidth = left;
    MoveWindow(m_window, body.left + left, body.top, bar, body.bottom - body.top, TRUE);
    Columns columns{};
    columns.left = RECT{body.left, body.top, body.left + left, body.bottom};
    // In a body narrower than the bar the right column comes out empty instead of starting beyond
    // the body's edge.
    columns.right = RECT{std::min(body.right, body.left + left + bar), body.top, body.right, body.bottom};
    return columns;
}

void Splitter::TakeKeyboard() {
    m_before = m_position;
    SetFocus(m_window);
}

LRESULT CALLBACK Splitter::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Splitter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Splitter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // Where in the bar the press fell; DragTo subtracts it, so the bar does not jump to put
        // its edge under the pointer.
        m_grab = GET_X_LPARAM(lParam);
        m_dragging = true;
        SetCapture(m_window);
        return 0;
    case WM_MOUSEMOVE:
        // The message counts from the bar's own left edge, so the bar's place in the parent is
        // added. The value is negative when the captured pointer is left of the bar.
        if (m_dragging) DragTo(static_cast<int>(m_body.left) + m_leftWidth + GET_X_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        // m_dragging is left to WM_CAPTURECHANGED, which ReleaseCapture sends; a drag that ends
        // because another window takes the capture goes the same way.
        if (m_dragging) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        m_dragging = false;
        return 0;
    case WM_KEYDOWN:
        if (OnKey(wParam)) return 0;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(m_window, nullptr, TRUE);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_window, &paint);
        RECT client{};
        GetClientRect(m_window, &client);
        // With the keyboard it is drawn as a selection, so that a person sees what the arrows move.
        FillRect(dc, &client, GetSysColorBrush(GetFocus() == m_window ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        EndPaint(m_window, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

bool Splitter::OnKey(WPARAM key) {
    const int step = Scaled((GetKeyState(VK_CONTROL) & 0x8000) ? kLargeStep : kStep);
    switch (key) {
    // Steps from the width as placed, not from m_position, which may be kDefault or lie outside
    // the present limits.
    case VK_LEFT: MoveTo(m_leftWidth - step); return true;
    case VK_RIGHT: MoveTo(m_leftWidth + step); return true;
    case VK_ESCAPE:
        // m_before may be kDefault, which brings back the three to two split.
        m_position = m_before;
        if (m_moved) m_moved();
        SetFocus(GetParent(m_window));
        return true;
    case VK_RETURN: SetFocus(GetParent(m_window)); return true;
    default: return false;
    }
}

// parentX: where the pointer is, in the parent's client coordinates.
void Splitter::DragTo(int parentX) { MoveTo(parentX - m_grab - static_cast<int>(m_body.left)); }

void Splitter::MoveTo(int leftWidth) {
    const int width = static_cast<int>(m_body.right - m_body.left), least = Scaled(kLeast);
    // The least left width is applied last and wins in a narrow body: at 96 DPI a width of 200
    // allows 74 at most, and the result is still 120.
    const int left = std::max(least, std::min(leftWidth, width - Scaled(kBar) - least));
    const int position = MulDiv(left, 96, m_dpi);
    // A bar held at its limit gives the same position again, and the owner is spared another
    // layout.
    if (position == m_position) return;
    // Set before the call, because the owner's new layout reads it in Place.
    m_position = position;
    if (m_moved) m_moved();
}

}  // namespace geo2d::desktop
