// The tree's icons at 96 and 192 DPI: each size drawn for itself, four
// distinct pictures on a transparent ground.
#include "TreeIcons.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace geo2d::desktop {
namespace {

// The icon drawn over white and over black: a pixel that differs is
// transparent, one that does not is the picture's.
struct Picture {
    std::vector<COLORREF> onWhite, onBlack;
    int Opaque() const {
        int opaque = 0;
        for (size_t i = 0; i < onWhite.size(); ++i) opaque += onWhite[i] == onBlack[i] ? 1 : 0;
        return opaque;
    }
};

std::vector<COLORREF> DrawnOver(HIMAGELIST list, int index, int size, COLORREF ground) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ImageList_Draw(list, index, dc, 0, 0, ILD_TRANSPARENT);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

TEST(TreeIconsTest, FourDistinctPicturesAtTheSizeOfEachDpi) {
    for (const int dpi : {96, 192}) {
        const int size = TreeIconSize(dpi);
        EXPECT_EQ(size, dpi == 96 ? 16 : 32);
        HIMAGELIST list = MakeTreeIcons(size);
        ASSERT_NE(list, nullptr) << dpi;
        int width = 0, height = 0;
        ImageList_GetIconSize(list, &width, &height);
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        ASSERT_EQ(ImageList_GetImageCount(list), kIconCount);
        std::set<std::vector<COLORREF>> distinct;
        for (int icon = 0; icon < kIconCount; ++icon) {
            Picture picture{DrawnOver(list, icon, size, RGB(255, 255, 255)), DrawnOver(list, icon, size, RGB(0, 0, 0))};
            const int pixels = size * size;
            // Neither blank nor a filled square: a shape on a clear ground.
            EXPECT_GT(picture.Opaque(), pixels / 5) << dpi << " icon " << icon;
            EXPECT_LT(picture.Opaque(), pixels * 9 / 10) << dpi << " icon " << icon;
            // The corner is ground in every icon, at either size.
            EXPECT_NE(picture.onWhite[0], picture.onBlack[0]) << dpi << " icon " << icon;
            distinct.insert(picture.onWhite);
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kIconCount)) << dpi;
        ImageList_Destroy(list);
    }
}

}  // namespace
}  // namespace geo2d::desktop
