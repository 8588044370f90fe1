// Drawings of the tree and one-line labels: any depth is drawn on a small
// stack with lines of bounded length, and names cannot drive the terminal.
#include "TreePrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/SmallStackThread.h"

namespace geo2d::shell {

using namespace geo2d::host;
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DrawingTest : public ::testing::Test {
protected:
    DrawingTest() { index.Add(&root); }
    ~DrawingTest() override { root.removeAllChild(true); }

    VESK::Container* Add(VESK::Container* parent, const std::string& display) {
        auto* child = new VESK::Container(display, "{L}");
        child->setDisplayName(display);
        parent->addChild(child);
        index.Add(child);
        return child;
    }

    VESK::Container root{"root", "{R}"};
    ObjectIndex index;
};

TEST_F(DrawingTest, DrawsADeepChainOnASmallStackWithShortLines) {
    constexpr size_t kDepth = 100000;
    VESK::Container* last = &root;
    for (size_t i = 0; i < kDepth; ++i) last = Add(last, "n");
    std::string drawn;
    ASSERT_TRUE(geo2d::test_system::RunWithSmallStack([&] { drawn = DrawTree(&root, index); }));
    const std::vector<std::string> lines = Lines(drawn);
    ASSERT_EQ(lines.size(), kDepth + 1);
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    EXPECT_LT(longest, 200u);
    EXPECT_EQ(lines[3], u8"      └─ #3 n  [{L}] visible  (no node: not kept in the workspace)");
    EXPECT_NE(lines.back().find(u8"(depth 100000)"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(u8"└─ #100000 n"), std::string::npos) << lines.back();
    const std::string label = Label(last, index);
    EXPECT_EQ(label, u8"#100000 /…/n/n/n/n");
}

// Every branch line is the one a recursive drawing gives: a layer's child
// layers, each with all below it, then its elements.
TEST_F(DrawingTest, DrawsBranchesInTreeOrder) {
    VESK::Container* a = Add(&root, "a");
    Add(Add(a, "a1"), "a11");
    Add(&root, "b");
    const std::vector<std::string> lines = Lines(DrawTree(&root, index));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(0, lines[1].find('#')), u8"├─ ");
    EXPECT_EQ(lines[2].substr(0, lines[2].find('#')), u8"│  └─ ");
    EXPECT_EQ(lines[3].substr(0, lines[3].find('#')), u8"│     └─ ");
    EXPECT_EQ(lines[4].substr(0, lines[4].find('#')), u8"└─ ");
    EXPECT_NE(lines[3].find("a11"), std::string::npos);
}

// Names are stored as they are and shown with their control characters
// escaped, in the tree and in labels alike.
TEST_F(DrawingTest, ShowsControlCharactersEscaped) {
    VESK::Container* odd = Add(&root, "red\x1b[31m\r\x07|\x7f");
    const std::string escaped = "red\\x1B[31m\\x0D\\x07|\\x7F";
    EXPECT_EQ(odd->getDisplayName(), "red\x1b[31m\r\x07|\x7f");
    const std::vector<std::string> lines = Lines(DrawTree(&root, index));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("#1 " + escaped + "  [{L}]"), std::string::npos) << lines[1];
    EXPECT_EQ(Label(odd, index), "#1 /" + escaped);
}

}  // namespace
}  // namespace geo2d::shell
