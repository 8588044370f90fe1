// The "rpk" URL parser, case by case: what it accepts, how it splits, and
// that a refusal leaves the caller's parts as they were.
#include <gtest/gtest.h>

#include <string>

#include "nodestore/NodeUrl.h"

namespace {

struct UrlCase {
    std::string url;
    int result;
    std::string segment1;
    std::string segment2;
    std::string remainder;
};

const std::string UNTOUCHED = "(untouched)";

const UrlCase URL_CASES[] = {
    {"rpk://a/b/c", 1, "a", "b", "c"},
    {"rpk://a/b/c/d", 1, "a", "b", "c/d"},
    {"rpk://a/b/", 1, "a", "b", ""},
    {"rpk://a/b", 1, "a", "", "b"},
    {"rpk://a//c", 1, "a", "", "c"},
    {"rpk:///b/c", 1, "", "b", "c"},
    {"rpk://abc", 1, "", "", "abc"},
    {"rpk://", 1, "", "", ""},
    {"rpk:", 1, "", "", ""},
    {"rpk:x", 1, "", "", ""},
    // The two bytes after the colon are skipped unseen.
    {"rpk:xxa/b/c", 1, "a", "b", "c"},
    {"rpk://_PxWorkSpace/Roads/Bridges", 1, "_PxWorkSpace", "Roads", "Bridges"},
    // Double-byte characters pass whole: '/' is never their second byte.
    {"rpk://\xb6\xfe\xce\xac/\xcd\xbc\xb2\xe3/\xd4\xaa", 1, "\xb6\xfe\xce\xac", "\xcd\xbc\xb2\xe3", "\xd4\xaa"},
    {std::string("rpk://a\0b/c/d", 13), 1, std::string("a\0b", 3), "c", "d"},
    {"RPK://a/b/c", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"Rpk://a/b/c", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"file://a/b/c", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"rpk", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"abc", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {":x", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"xrpk://a/b/c", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
    {"rpk ://a/b/c", 0, UNTOUCHED, UNTOUCHED, UNTOUCHED},
};

TEST(ParseNodeUrlTest, SplitsRpkUrlsAndRefusesTheRest) {
    for (const UrlCase& c : URL_CASES) {
        SCOPED_TRACE("url: " + c.url);
        NodeUrlParts parts;
        parts.segment1 = parts.segment2 = parts.remainder = UNTOUCHED;
        EXPECT_EQ(ParseNodeUrl(CString(c.url), parts), c.result);
        EXPECT_EQ(parts.segment1, c.segment1);
        EXPECT_EQ(parts.segment2, c.segment2);
        EXPECT_EQ(parts.remainder, c.remainder);
    }
}

}  // namespace
