// Moving objects in the desktop host as a person does: a drag with the
// mouse (the button pressed on an item, moved over the tree, released)
// between two rows reorders, onto a layer moves the object into it, and a
// drop the workspace refuses says why in the status bar and changes
// nothing; Alt+Up and Alt+Down move the selected object among its siblings;
// Ctrl+Z takes a move back. The tree is read back from the control, and a
// window started again on the file shows the moves kept.
//
// Windows only (under Wine and Xvfb in the Windows build).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"
#include "testing/DesktopSession.h"
#include "testing/SessionFixture.h"

namespace geo2d::desktop {
namespace {

using geo2d::mfc::ScriptedModalAnswerer;
using testing::DesktopSession;
using testing::Key;
using Drop = DesktopSession::Drop;
using Path = std::vector<std::string>;

const std::string kRoot = u8"二维图层";

class DesktopMoveTest : public testing::SessionFixture {
protected:
    // Roads (vector) with Local (vector, holding lane) and p1, p2; Sat
    // (raster, which takes nothing); Names (annotation, labels only).
    void Build() {
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "p2");
        Add({kRoot, "Roads"}, u8"添加图层", IDD_ADDCONTAINER_DIALOG, 0, "Local");
        Add({kRoot, "Roads", "Local"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 1, "lane");
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 2, "Names");
    }
};

const std::string kBuilt = u8"二维图层\n  Roads\n    Local\n      lane\n    p1\n    p2\n  Sat\n  Names\n";

TEST_F(DesktopMoveTest, DragsReorderAndMoveIntoLayersAndUndoTakesThemBack) {
    Start();
    Build();
    ASSERT_EQ(session->Tree(), kBuilt);

    // Between two rows: p2 before p1.
    ASSERT_TRUE(session->Drag({kRoot, "Roads", "p2"}, {kRoot, "Roads", "p1"}, Drop::Before)) << session->Status();
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    Local\n      lane\n    p2\n    p1\n  Sat\n  Names\n");
    EXPECT_EQ(session->Status(), "Moved element p2 within layer Roads");
    // Onto a layer: Local, with its line, into the root after Names.
    ASSERT_TRUE(session->Drag({kRoot, "Roads", "Local"}, {kRoot, "Names"}, Drop::After)) << session->Status();
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    p2\n    p1\n  Sat\n  Names\n  Local\n    lane\n");
    ASSERT_TRUE(session->Drag({kRoot, "Roads", "p1"}, {kRoot, "Local"}, Drop::Onto)) << session->Status();
    const std::string moved = u8"二维图层\n  Roads\n    p2\n  Sat\n  Names\n  Local\n    lane\n    p1\n";
    EXPECT_EQ(session->Tree(), moved);
    EXPECT_EQ(session->Status(), "Moved element p1 into layer Local");

    // Kept in the file; Ctrl+Z takes the moves back one by one.
    Start();
    EXPECT_EQ(session->Tree(), moved);
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    p2\n    p1\n  Sat\n  Names\n  Local\n    lane\n");
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Tree(), kBuilt);
    std::vector<std::string> seen = session->VisiblePane();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"lane", "p1", "p2"}));
}

TEST_F(DesktopMoveTest, RefusedDropsSayWhyAndChangeNothing) {
    Start();
    Build();
    struct Case {
        Path object, to;
        Drop where;
        const char* says;
    };
    const Case cases[] = {
        {{kRoot, "Roads"}, {kRoot, "Roads", "p1"}, Drop::Onto, "cannot move: #2 /Roads/p1 is an element"},
        {{kRoot, "Roads"}, {kRoot, "Roads", "Local"}, Drop::Onto, "lies inside #1 /Roads"},
        {{kRoot, "Roads"}, {kRoot, "Roads", "Local", "lane"}, Drop::Before, "lies inside #1 /Roads"},
        {{kRoot, "Roads", "p1"}, {kRoot, "Names"}, Drop::Onto, u8"does not take elements of the type 点"},
        {{kRoot, "Names"}, {kRoot, "Sat"}, Drop::Onto, u8"(栅格图层) does not take layers of the type 注记图层"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ASSERT_TRUE(session->Drag(c.object, c.to, c.where)) << session->Status();
        EXPECT_NE(session->Status().find(c.says), std::string::npos) << session->Status();
        EXPECT_EQ(session->Tree(), kBuilt);
    }
    // Dropped back on its own row: nothing runs.
    EXPECT_TRUE(session->Drag({kRoot, "Roads", "p1"}, {kRoot, "Roads", "p1"}, Drop::Onto, false));
    EXPECT_EQ(session->Tree(), kBuilt);
}

TEST_F(DesktopMoveTest, AltArrowsMoveTheSelectedObjectAmongItsSiblings) {
    Start();
    Build();
    ASSERT_TRUE(session->AltArrow({kRoot, "Names"}, true));
    ASSERT_TRUE(session->AltArrow({kRoot, "Names"}, true));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Names\n  Roads\n    Local\n      lane\n    p1\n    p2\n  Sat\n");
    EXPECT_TRUE(session->AltArrow({kRoot, "Names"}, true, false));
    EXPECT_EQ(session->Status(), "Names is first among its siblings already");
    ASSERT_TRUE(session->AltArrow({kRoot, "Roads", "p1"}, false));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Names\n  Roads\n    Local\n      lane\n    p2\n    p1\n  Sat\n");
    // Elements move among elements: p2, first of them, goes no higher.
    EXPECT_TRUE(session->AltArrow({kRoot, "Roads", "p2"}, true, false));
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Names\n  Roads\n    Local\n      lane\n    p1\n    p2\n  Sat\n");
}

}  // namespace
}  // namespace geo2d::desktop
