// The tree's icons as a picture (see IconsPicture.h): each size drawn from
// its own image list, as a tree at that DPI draws them.
#include "IconsPicture.h"

#include <windows.h>
#include <commctrl.h>

#include "TreeIcons.h"
#include "WindowPicture.h"

namespace {

constexpr int kGap = 8;

// One row of icons at `size`, from the top at `top`.
void DrawRow(HDC dc, int size, int top) {
    HIMAGELIST icons = geo2d::desktop::MakeTreeIcons(size);
    if (!icons) return;
    for (int i = 0; i < geo2d::desktop::kIconCount; ++i)
        ImageList_Draw(icons, i, dc, kGap + i * (32 + kGap), top, ILD_TRANSPARENT);
    ImageList_Destroy(icons);
}

}  // namespace

bool SaveIconsPicture(const char* path) {
    const int width = kGap + geo2d::desktop::kIconCount * (32 + kGap);
    const int height = kGap + 16 + kGap + 32 + kGap;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawRow(dc, geo2d::desktop::TreeIconSize(96), kGap);
    DrawRow(dc, geo2d::desktop::TreeIconSize(192), kGap + 16 + kGap);
    const bool saved = SaveDrawnPicture(dc, width, height, path);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return saved;
}
