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
        {"abc\xFF", "0xFF"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged", error;
        EXPECT_FALSE(ToCp936(c.utf8, &out, &error)) << c.utf8;
        EXPECT_EQ(out, "unchanged");
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(TextCodec, InvalidCp936IsEscapedNotPassedOn) {
    EXPECT_EQ(ToUtf8("a\xFF" "b"), "a\\xFFb");
    EXPECT_EQ(ToUtf8(std::string("\xB4\xF2\xBF", 3)), u8"打\\xBF");
}

}  // namespace
}  // namespace geo2d::shell
