// A workspace file reopened in a new window, as a person goes on with it:
// the window opened it while it was being made, and the tree holds the
// root's rows alone until a layer is opened. What is filled later, and the
// visible elements' list, which holds no rows of its own, follow the
// commands, the filter and a move as a tree filled at once would.
//
// Windows only (under Wine and Xvfb in the Windows build).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "testing/DesktopSession.h"
#include "testing/SessionFixture.h"

namespace geo2d::desktop {
namespace {

using testing::Key;
using Names = std::vector<std::string>;

const std::string kRoot = u8"二维图层";

class DesktopReopeningTest : public testing::SessionFixture {
protected:
    // Roads with p1 (its alias Bridge) and p2, then Sat with s1; started
    // again on the file.
    void BuildAndReopen() {
        Start();
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Sat");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "p2");
        Add({kRoot, "Sat"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "s1");
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Bridge").Ok();
        ASSERT_TRUE(session->Press({kRoot, "Roads", "p1"}, Key::Rename));
        Start();
    }

    const std::string m_closed = u8"二维图层\n  Roads +\n  Sat +\n";
};

TEST_F(DesktopReopeningTest, ALayerOpenedLaterShowsItsRowsWithTheirAliasesAndTheListFollowsEachCommand) {
    BuildAndReopen();
    EXPECT_EQ(session->TreeAsItIs(), m_closed);
    EXPECT_EQ(session->VisiblePane(), (Names{"p1", "p2", "s1"}));
    ASSERT_NE(session->Object({kRoot, "Roads", "p1 (Bridge)"}), nullptr);
    EXPECT_EQ(session->TreeAsItIs(), u8"二维图层\n  Roads\n    p1 (Bridge)\n    p2\n  Sat +\n");

    struct Step {
        const char* what;
        std::vector<std::string> object;  // its check box clicked; empty: Ctrl+Z
        Names visible;
    };
    const Step steps[] = {
        {"Roads hidden", {kRoot, "Roads"}, {"s1"}},
        {"Roads shown again by undo", {}, {"p1", "p2", "s1"}},
        {"s1 hidden, Sat opened for it", {kRoot, "Sat", "s1"}, {"p1", "p2"}},
        {"p2 hidden", {kRoot, "Roads", "p2"}, {"p1"}},
        {"p2 shown again by undo", {}, {"p1", "p2"}},
    };
    for (const Step& step : steps) {
        if (step.object.empty()) ASSERT_TRUE(session->Shortcut(Key::Undo)) << step.what;
        else ASSERT_TRUE(session->ClickCheckBox(step.object)) << step.what;
        EXPECT_EQ(session->VisiblePane(), step.visible) << step.what;
    }
    EXPECT_EQ(session->TreeAsItIs(), u8"二维图层\n  Roads\n    p1 (Bridge)\n    p2\n  Sat\n    s1 (hidden)\n");
}

TEST_F(DesktopReopeningTest, TheFilterAndAMoveWorkOnLayersNotOpenedYet) {
    BuildAndReopen();
    // Found by its alias inside a layer whose rows the tree does not hold.
    ASSERT_TRUE(session->TypeFilter("Bridge"));
    EXPECT_EQ(session->ShownTree(), u8"二维图层\n  Roads\n    p1 (Bridge)\n");
    ASSERT_TRUE(session->EscapeFilter());
    // Cleared, the chosen object is selected and its layer opened to show it.
    EXPECT_EQ(session->TreeAsItIs(), u8"二维图层\n  Roads\n    p1 (Bridge)\n    p2\n  Sat +\n");
    EXPECT_EQ(session->Selected(), (Names{"p1 (Bridge)"}));

    ASSERT_TRUE(session->AltArrow({kRoot, "Sat"}, true));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Sat\n    s1\n  Roads\n    p1 (Bridge)\n    p2\n");
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    p1 (Bridge)\n    p2\n  Sat\n    s1\n");
    EXPECT_EQ(session->VisiblePane(), (Names{"p1", "p2", "s1"}));
}

}  // namespace
}  // namespace geo2d::desktop
