// The desktop driver's hands on the window itself (see DesktopDriver.h):
// the splitter dragged and the system menu used as a person does, and what
// the screen shows of a window.
#include <utility>
#include <vector>

#include "WindowText.h"
#include "testing/DesktopDriver.h"
#include "testing/KeyInput.h"

namespace geo2d::desktop::testing {
namespace {

// Mouse input at a point of the screen, in the absolute coordinates
// SendInput takes (0 to 65535 across the primary screen).
bool SendMouse(POINT screen, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return SendInput(1, &input, sizeof input) == 1;
}

// The screen's pixels in rect, top row first, as 0x00RRGGBB.
std::vector<DWORD> ScreenPixels(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<DWORD> pixels;
    if (width <= 0 || height <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(copy, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!GetDIBits(copy, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS)) pixels.clear();
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::string MenuItemText(HMENU menu, UINT command) {
    wchar_t text[256] = {0};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, command, FALSE, &info)) return "";
    return ToUtf8(text);
}

}  // namespace

bool DesktopDriver::DragSplitter(int dx) {
    RECT bar{};
    GetWindowRect(m_window.SplitterHandle(), &bar);
    const POINT start{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
    SetForegroundWindow(m_window.Handle());
    if (!SendMouse(start, 0)) return false;
    Settle();
    if (!SendMouse(start, MOUSEEVENTF_LEFTDOWN)) return false;
    Settle();
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        SendMouse(POINT{start.x + dx * i / steps, start.y}, 0);
        Settle();
    }
    const bool released = SendMouse(POINT{start.x + dx, start.y}, MOUSEEVENTF_LEFTUP);
    Settle();
    return released && WaitUntil([this] { return GetCapture() == nullptr; }, 2000);
}

bool DesktopDriver::ChooseFromSystemMenu(UINT command) {
    HWND window = m_window.Handle();
    const std::string caption = MenuItemText(GetSystemMenu(window, FALSE), command);
    if (caption.empty()) return false;
    return OpenMenuAndChoose(
        [&] {
            SetForegroundWindow(window);
            SendKeys({{VK_MENU, 0}, {VK_SPACE, 0}, {VK_SPACE, KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP}});
        },
        caption, [&] {
            if (command == SC_CLOSE) return !IsWindow(window);
            return (IsZoomed(window) != FALSE) == (command == SC_MAXIMIZE);
        });
}

// Inside the window's frame (2 pixels in), where its background shows, as
// far as the screen shows it.
int DesktopDriver::Ink(HWND window) {
    RECT rect{};
    if (!IsWindowVisible(window) || !GetWindowRect(window, &rect)) return 0;
    InflateRect(&rect, -2, -2);
    // What lies beyond the screen's edge has no pixels to read.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!IntersectRect(&rect, &rect, &screen)) return 0;
    const std::vector<DWORD> pixels = ScreenPixels(rect);
    int ink = 0;
    for (DWORD pixel : pixels) ink += pixel != pixels.front();
    return ink;
}

bool DesktopDriver::TypeWith(const std::vector<WORD>& modifiers, WORD key) {
    std::vector<std::pair<WORD, DWORD>> keys;
    for (WORD modifier : modifiers) keys.push_back({modifier, 0});
    keys.push_back({key, 0});
    keys.push_back({key, KEYEVENTF_KEYUP});
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) keys.push_back({*it, KEYEVENTF_KEYUP});
    SetForegroundWindow(m_window.Handle());
    const bool typed = SendKeys(keys);
    Settle();
    return typed;
}

std::string DesktopDriver::TextOf(HWND window) {
    wchar_t text[1024] = {0};
    GetWindowTextW(window, text, 1023);
    return ToUtf8(text);
}

}  // namespace geo2d::desktop::testing
