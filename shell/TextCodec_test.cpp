// The shell's UTF-8/CP936 edge: exact bytes both ways, a clear refusal for
// what CP936 cannot hold, and no broken UTF-8 towards the terminal.
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace geo2d::shell {
namespace {

TEST(TextCodec, RoundTripsTextsBothWays) {
    struct Case {
        std::string utf8;
        std::string cp936;
    };
    const Case cases[] = {
        {u8"打开", "\xB4\xF2\xBF\xAA"},
        {u8"添加图层", "添加图层"},  // this file's literals are CP936 bytes
        {u8"Roads 'a' \"b\" ; % ../", "Roads 'a' \"b\" ; % ../"},
        {u8"请选择容器类型：", "请选择容器类型："},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged", error;
        ASSERT_TRUE(ToCp936(c.utf8, &out, &error)) << error;
        EXPECT_EQ(out, c.cp936);
        EXPECT_EQ(ToUtf8(c.cp936), c.utf8);
    }
}

TEST(TextCodec, RefusesWhatCp936CannotHoldAndNamesIt) {
    struct Case {
        std::string utf8;
        std::string named;
    };
    const Case cases[] = {
        {u8"Roads😀", "U+1F600"},
        {u8"한국", "U+D55C"},
        // A character the system's converter would drop without a word.
        {"Roads\xF3\xA0\x80\x80\x04", "U+E0000"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged", error;
        EXPECT_FALSE(ToCp936(c.utf8, &out, &error)) << c.utf8;
        EXPECT_EQ(out, "unchanged");
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

// Malformed input is named as such, by the offset and value of its first
// byte; its raw bytes are never echoed back.
TEST(TextCodec, RefusesInvalidUtf8WithItsOffset) {
    struct Case {
        std::string utf8;
        std::string said;
    };
    const Case cases[] = {
        {"ab\xC0\xAF", "at byte 3 (0xC0)"},               // overlong '/'
        {"x\xE0\x80\xAF", "at byte 2 (0xE0): an overlong"},  // overlong, three bytes
        {"Roads \xE4\xB8", "at byte 7 (0xE4): a character cut off at the end"},
        {"\xE4\xB8x", "at byte 1 (0xE4): a character cut off before its end"},
        {"a\xED\xA0\x80", "at byte 2 (0xED): a surrogate"},
        {"\xF4\x90\x80\x80", "at byte 1 (0xF4)"},  // beyond U+10FFFF
        {"abc\xFF", "at byte 4 (0xFF)"},
        {"\x80", "at byte 1 (0x80): a continuation byte"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged", error;
        EXPECT_FALSE(ToCp936(c.utf8, &out, &error));
        EXPECT_EQ(out, "unchanged");
        EXPECT_NE(error.find("not valid UTF-8 " + c.said), std::string::npos) << error;
        for (char byte : error) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << error;
    }
}

TEST(TextCodec, InvalidCp936IsEscapedNotPassedOn) {
    EXPECT_EQ(ToUtf8("a\xFF" "b"), "a\\xFFb");
    // A long text of them, between characters that convert, chunk after chunk.
    std::string mixed, expected;
    for (int i = 0; i < 20000; ++i) {
        mixed += "\xFF\xB4\xF2";
        expected += u8"\\xFF打";
    }
    EXPECT_EQ(ToUtf8(mixed), expected);
    EXPECT_EQ(ToUtf8(std::string("\xB4\xF2\xBF", 3)), u8"打\\xBF");
}

// A path named in a message of the host core comes back to the terminal as
// it was typed when CP936 can hold it, and escaped, never as mojibake, when
// it cannot.
TEST(TextCodec, SystemTextsReachTheTerminalAsTheyWereOrEscaped) {
    struct Case {
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"/tmp/w.geo2d", "/tmp/w.geo2d"},
        {u8"/home/李/道路.geo2d", u8"/home/李/道路.geo2d"},
        {u8"/tmp/\U0001F600.geo2d", "/tmp/\\xF0\\x9F\\x98\\x80.geo2d"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(ToCp936OrEscaped(c.path)), c.shown) << c.path;
}

}  // namespace
}  // namespace geo2d::shell
