// Terminal cells: wide characters take two cells and are never cut in half.
#include "TextCanvas.h"

#include <gtest/gtest.h>

namespace geo2d::shell {
namespace {

TEST(TextCanvas, WidthsOfMixedTexts) {
    EXPECT_EQ(DisplayWidth(u8"abc"), 3u);
    EXPECT_EQ(DisplayWidth(u8"类型名称"), 8u);
    EXPECT_EQ(DisplayWidth(u8"请输入：x"), 9u);
    EXPECT_EQ(FitToWidth(u8"a类型", 2), u8"a");
    EXPECT_EQ(PadToWidth(u8"类", 4), u8"类  ");
}

// A cut text ends with "…" in its last column; a wide character that
// would overhang it is left out, and the padding makes up the column.
TEST(TextCanvas, CutTextsEndWithAnEllipsis) {
    const struct {
        const char* text;
        size_t columns;
        const char* fitted;
        const char* padded;
    } cases[] = {
        {u8"abc", 3, u8"abc", u8"abc"},
        {u8"abcd", 3, u8"ab…", u8"ab…"},
        {u8"类型名称", 5, u8"类型…", u8"类型…"},
        {u8"类型名称", 4, u8"类…", u8"类… "},
        {u8"单个位置上的要素", 12, u8"单个位置上…", u8"单个位置上… "},
        {u8"类", 1, u8"…", u8"…"},
        {u8"ab", 0, "", ""},
        {u8"ab   ", 3, u8"ab ", u8"ab "},
        {u8"类型 ", 4, u8"类型", u8"类型"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitWithEllipsis(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
        EXPECT_EQ(PadToWidth(c.text, c.columns), c.padded) << c.text << " in " << c.columns;
    }
}

TEST(TextCanvas, DrawsFramesAndTexts) {
    TextCanvas canvas(12, 3);
    canvas.Frame(0, 0, 12, 3, u8"重命名");
    canvas.Put(1, 1, u8"新名称 abcdefgh");
    EXPECT_EQ(canvas.Render(), u8"┌─ 重命名 ─┐\n"
                               u8"│新名称 abc…\n"
                               u8"└──────────┘\n");
}

TEST(TextCanvas, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
    TextCanvas canvas(6, 1);
    canvas.Put(0, 0, u8"类型名");
    canvas.Put(1, 0, "x");
    EXPECT_EQ(canvas.Render(), u8" x型名\n");
    canvas.Put(2, 0, u8"a", 1);
    EXPECT_EQ(canvas.Render(), u8" xa 名\n");
}

}  // namespace
}  // namespace geo2d::shell
