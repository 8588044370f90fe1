// The tree's icons (see TreeIcons.h), each drawn with GDI on a 16-unit grid
// scaled to the icon's size, on a key colour that the list's mask leaves
// out.
#include "TreeIcons.h"

#include <functional>

namespace geo2d::desktop {
namespace {

const COLORREF kKey = RGB(255, 0, 255);

// Draws on a 16-unit grid: every coordinate is scaled to the icon's pixels.
class Grid {
public:
    Grid(HDC dc, int size) : m_dc(dc), m_size(size) {}
    int At(int units) const { return MulDiv(units, m_size, 16); }
    int Pen() const { return m_size >= 32 ? 2 : 1; }
    void Polygon(const POINT* units, int count, COLORREF fill, COLORREF line) const {
        POINT points[8];
        for (int i = 0; i < count && i < 8; ++i) points[i] = POINT{At(units[i].x), At(units[i].y)};
        WithTools(fill, line, [&] { ::Polygon(m_dc, points, count); });
    }
    void Ellipse(int left, int top, int right, int bottom, COLORREF fill, COLORREF line) const {
        WithTools(fill, line, [&] { ::Ellipse(m_dc, At(left), At(top), At(right), At(bottom)); });
    }
    void Line(int x1, int y1, int x2, int y2, COLORREF line) const {
        WithTools(kKey, line, [&] {
            MoveToEx(m_dc, At(x1), At(y1), nullptr);
            LineTo(m_dc, At(x2), At(y2));
        });
    }

private:
    void WithTools(COLORREF fill, COLORREF line, const std::function<void()>& draw) const {
        HPEN pen = CreatePen(PS_SOLID, Pen(), line);
        HBRUSH brush = fill == kKey ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(fill);
        HGDIOBJ oldPen = SelectObject(m_dc, pen), oldBrush = SelectObject(m_dc, brush);
        draw();
        SelectObject(m_dc, oldPen);
        SelectObject(m_dc, oldBrush);
        DeleteObject(pen);
        if (fill != kKey) DeleteObject(brush);
    }

    HDC m_dc;
    int m_size;
};

// A globe: the root holds the whole map.
void DrawRoot(const Grid& g) {
    g.Ellipse(1, 1, 15, 15, RGB(70, 130, 200), RGB(20, 60, 120));
    g.Ellipse(5, 1, 11, 15, kKey, RGB(230, 240, 255));
    g.Line(1, 8, 15, 8, RGB(230, 240, 255));
}

// Two sheets, one over the other: a layer.
void DrawLayer(const Grid& g) {
    const POINT lower[] = {{1, 10}, {8, 6}, {15, 10}, {8, 14}};
    const POINT upper[] = {{1, 6}, {8, 2}, {15, 6}, {8, 10}};
    g.Polygon(lower, 4, RGB(60, 140, 90), RGB(20, 80, 40));
    g.Polygon(upper, 4, RGB(120, 200, 130), RGB(20, 80, 40));
}

// A map pin: an element is a feature placed on a layer.
void DrawElement(const Grid& g) {
    const POINT tip[] = {{4, 8}, {8, 15}, {12, 8}};
    g.Polygon(tip, 3, RGB(210, 60, 50), RGB(120, 20, 20));
    g.Ellipse(3, 1, 13, 11, RGB(210, 60, 50), RGB(120, 20, 20));
    g.Ellipse(6, 4, 10, 8, RGB(255, 255, 255), RGB(120, 20, 20));
}

// A grey outline struck through: not on the map.
void DrawHidden(const Grid& g) {
    const POINT sheet[] = {{1, 8}, {8, 4}, {15, 8}, {8, 12}};
    g.Polygon(sheet, 4, RGB(225, 225, 225), RGB(120, 120, 120));
    g.Line(3, 14, 13, 2, RGB(90, 90, 90));
}

HBITMAP DrawStrip(int size) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, size * kIconCount, size);
    ReleaseDC(nullptr, screen);
    if (!dc || !strip) {
        if (dc) DeleteDC(dc);
        if (strip) DeleteObject(strip);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, strip);
    RECT all{0, 0, size * kIconCount, size};
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(dc, &all, key);
    DeleteObject(key);
    const std::function<void(const Grid&)> icons[kIconCount] = {DrawRoot, DrawLayer, DrawElement, DrawHidden};
    for (int i = 0; i < kIconCount; ++i) {
        SetViewportOrgEx(dc, i * size, 0, nullptr);
        icons[i](Grid(dc, size));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return strip;
}

}  // namespace

int TreeIconSize(int dpi) { return MulDiv(16, dpi > 0 ? dpi : 96, 96); }

HIMAGELIST MakeTreeIcons(int size) {
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kIconCount, 0);
    if (!list) return nullptr;
    HBITMAP strip = DrawStrip(size);
    const bool added = strip && ImageList_AddMasked(list, strip, kKey) == 0;
    if (strip) DeleteObject(strip);
    if (!added || ImageList_GetImageCount(list) != kIconCount) {
        ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

}  // namespace geo2d::desktop
