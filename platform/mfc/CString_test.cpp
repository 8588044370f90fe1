// The framework's byte string: code page 936 bytes kept whole, lengths in
// bytes, exact comparison, "%d" formatting and assignment, also when the
// source lies inside the string being changed.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "mfc/afxstr.h"

namespace {

TEST(CStringTest, KeepsCodePage936BytesAndCountsBytes) {
    const CString open = "打开";
    EXPECT_EQ(open.GetLength(), 4);
    EXPECT_EQ(std::string(static_cast<LPCTSTR>(open)), "\xB4\xF2\xBF\xAA");
    EXPECT_FALSE(open.IsEmpty());

    const CString none = static_cast<const char*>(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_STREQ(static_cast<LPCTSTR>(none), "");

    // An embedded NUL is counted, and the plain pointer ends at it.
    const CString split("ab\0cd", 5);
    EXPECT_EQ(split.GetLength(), 5);
    EXPECT_STREQ(static_cast<LPCTSTR>(split), "ab");
    EXPECT_NE(split, CString("ab"));
}

TEST(CStringTest, ComparesBytesExactly) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
        bool less;
    } cases[] = {
        {"打开", "打开", true, false},
        {"打开", "打开 ", false, true},                  // a trailing blank is another text
        {"{ab2951d6}", "{AB2951D6}", false, false},     // letter case counts
        {"a", "\xB4\xF2", false, true},                 // lead bytes sort above ASCII
        {"", nullptr, true, false},                     // null reads as empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + (c.b ? c.b : "null"));
        const CString a = c.a;
        EXPECT_EQ(a == c.b, c.equal);
        EXPECT_EQ(c.b == a, c.equal);
        EXPECT_EQ(a != c.b, !c.equal);
        EXPECT_EQ(a == CString(c.b), c.equal);
        EXPECT_EQ(a < CString(c.b), c.less);
        EXPECT_EQ(a.Compare(c.b) == 0, c.equal);
        EXPECT_EQ(a.Compare(c.b) < 0, c.less);
    }
}

TEST(CStringTest, FormatsDecimalsOfEveryWidth) {
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {-1, "-1"}, {1234567, "1234567"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        CString s = "old text that is longer than any number";
        s.Format("%d", c.value);
        EXPECT_EQ(s, c.text);
        EXPECT_EQ(s.GetLength(), static_cast<int>(std::string(c.text).size()));
    }

    // Longer than any fixed buffer would be, and reading the string itself.
    CString name(std::string(600, 'x'));
    name.Format("%s%d", static_cast<LPCTSTR>(name), 12);
    EXPECT_EQ(name.GetLength(), 602);
    EXPECT_EQ(name.Right(3), "x12");
}

TEST(CStringTest, AssignmentFromItsOwnBytesKeepsThem) {
    CString s = "道路图层";
    s = static_cast<LPCTSTR>(s);
    EXPECT_EQ(s, "道路图层");
    s = s.GetString() + 4;  // the second half, read from inside the string
    EXPECT_EQ(s, "图层");
    s += s;
    EXPECT_EQ(s, "图层图层");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, PiecesClampToTheString) {
    const CString s = "abcdef";
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(99), "abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(9), "");
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Find('d'), 3);
    EXPECT_EQ(s.Find("cd", 3), -1);
    EXPECT_EQ(CString().Find('a'), -1);
}

}  // namespace
