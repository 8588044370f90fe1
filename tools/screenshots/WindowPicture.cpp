// The window is repainted at once (frame, client area and every control),
// then copied from its own device context, which on Windows and under Wine
// holds what the window and its children drew; or, with what lies over it,
// from the screen's.
#include "WindowPicture.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

bool WriteBitmap(HDC source, int width, int height, const char* path) {
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SelectObject(memory, previous);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files store it
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height));
    int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                          reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    if (lines != height) return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
                   std::fwrite(pixels.data(), pixels.size(), 1, out) == 1;
    return std::fclose(out) == 0 && written;
}

// Paints a window over the one pictured (lParam) afresh; the pictured one
// paints what it has not painted yet (a modal loop that has not gone idle
// yet has left it so).
BOOL CALLBACK RepaintOver(HWND window, LPARAM pictured) {
    if (!IsWindowVisible(window)) return TRUE;
    const UINT fresh = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME;
    if (window == reinterpret_cast<HWND>(pictured)) DrawMenuBar(window);  // drawn over when it lost the activation
    RedrawWindow(window, nullptr, nullptr,
                 (window == reinterpret_cast<HWND>(pictured) ? 0 : fresh) | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

}  // namespace

bool SaveScreenPicture(void* handle, const char* path) {
    HWND window = static_cast<HWND>(handle);
    if (!IsWindow(window)) return false;
    EnumThreadWindows(GetCurrentThreadId(), &RepaintOver, reinterpret_cast<LPARAM>(window));
    // What the windows drew reaches the screen when the thread next looks
    // for messages (Wine hands its windows' surfaces to the display then).
    GdiFlush();
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    RECT rect{};
    GetWindowRect(window, &rect);
    // A maximized window's frame lies partly off the screen, which has no
    // pixels there to copy: the picture is what the screen shows of it.
    const RECT screenRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                          GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    IntersectRect(&rect, &rect, &screenRect);
    HDC screen = GetDC(nullptr);
    HDC area = CreateCompatibleDC(screen);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HBITMAP copy = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(area, copy);
    BitBlt(area, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    bool saved = WriteBitmap(area, width, height, path);
    SelectObject(area, previous);
    DeleteObject(copy);
    DeleteDC(area);
    ReleaseDC(nullptr, screen);
    return saved;
}

bool SaveDrawnPicture(void* dc, int width, int height, const char* path) {
    return dc != nullptr && WriteBitmap(static_cast<HDC>(dc), width, height, path);
}

bool SaveWindowPicture(void* handle, const char* path) {
    HWND window = static_cast<HWND>(handle);
    if (!IsWindow(window)) return false;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rect{};
    GetWindowRect(window, &rect);
    HDC source = GetWindowDC(window);
    bool saved = WriteBitmap(source, rect.right - rect.left, rect.bottom - rect.top, path);
    ReleaseDC(window, source);
    return saved;
}
