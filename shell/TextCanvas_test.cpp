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

TEST(TextCanvas, DrawsFramesAndTexts) {
    TextCanvas canvas(12, 3);
    canvas.Frame(0, 0, 12, 3, u8"重命名");
    // The text needs 15 columns but only 11 remain from x = 1, so it stops after "abcd", whose
    // last letter replaces the right border.
    canvas.Put(1, 1, u8"新名称 abcdefgh");
    EXPECT_EQ(canvas.Render(), u8"┌─ 重命名 ─┐\n"
                               u8"│新名称 abcd\n"
                               u8"└──────────┘\n");
}

TEST(TextCanvas, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
    TextCanvas canvas(6, 1);
    canvas.Put(0, 0, u8"类型名");
    canvas.Put(1, 0, "x");
    EXPECT_EQ(canvas.Render(), u8" x型名\n");
    // The limit of 1 drops "b"; "a" lands on the left half of 型, so the other half at column 3
    // turns blank.
    canvas.Put(2, 0, u8"ab", 1);
    EXPECT_EQ(canvas.Render(), u8" xa 名\n");
}

}  // namespace
}  // namespace geo2d::shell
