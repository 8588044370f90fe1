// The desktop host end to end, as a person uses it: the real main window on
// a real workspace file (the host core, the library and the example
// module), driven through real input messages to the real tree view and
// popup menus, the library's real dialogs and message boxes answered from
// inside their modal loops, and the tree, the side pane and the status bar
// read back from the controls. The shell's scenarios, through the window.
//
// Windows only (under Wine and Xvfb in the Windows build).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

using geo2d::mfc::DialogView;
using geo2d::mfc::ScriptedModalAnswerer;
using testing::DesktopSession;
using testing::Key;
using Path = std::vector<std::string>;

const std::string kRoot = u8"二维图层";

class DesktopEndToEndTest : public testing::SessionFixture {
protected:
    void Build() {
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
        Add({kRoot, "Roads"}, u8"添加图层", IDD_ADDCONTAINER_DIALOG, 2, "Labels");
        Add({kRoot, "Roads", "Labels"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "t1");
    }
};

TEST_F(DesktopEndToEndTest, BuildsATreeThroughTheWindowAndReopensItUnchanged) {
    Start();
    // The root's menu as the library publishes it, its separator included.
    ASSERT_TRUE(session->Pick({kRoot}, ""));
    EXPECT_EQ(session->LastMenu(), (std::vector<std::string>{u8"重命名", u8"创建数据层", u8"显示所有数据层",
                                                             u8"隐藏所有数据层", "-", u8"删除所有数据层"}));
    Build();
    EXPECT_EQ(session->Status(), u8"Added element t1 to layer Labels");
    EXPECT_EQ(session->VisiblePane(), (std::vector<std::string>{"p1", "t1"}));

    // Space hides, the menu key opens the menu, F2 renames.
    ASSERT_TRUE(session->Press({kRoot, "Sat"}, Key::Space));
    ASSERT_TRUE(session->Press({kRoot, "Roads", "p1"}, Key::Menu, u8"关闭"));
    DialogView renaming;
    answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Capture(&renaming).Clear().Type("Main roads").Ok();
    ASSERT_TRUE(session->Press({kRoot, "Roads"}, Key::Rename));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(renaming.caption, "重命名");

    const std::string tree = u8"二维图层\n  Roads (Main roads)\n    Labels\n      t1\n    p1 (hidden)\n  Sat (hidden)\n";
    EXPECT_EQ(session->Tree(), tree);
    EXPECT_EQ(session->VisiblePane(), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(session->Status(), u8"Renamed layer Roads to Main roads");

    // Started again on the same file: the same tree, nothing asked.
    Start();
    EXPECT_EQ(session->Tree(), tree);
    EXPECT_EQ(session->VisiblePane(), (std::vector<std::string>{"t1"}));
    EXPECT_TRUE(answerer.MessageBoxes().empty());
}

// Each deletion asks, owned by the main window; No changes nothing.
TEST_F(DesktopEndToEndTest, DeletingAsksFirstAndNoChangesNothing) {
    Start();
    Build();
    const std::string built = session->Tree();
    struct Case {
        Path object;
        Key key;
        const char* caption;  // through the popup menu when not null
        int answer;
        std::string tree;
    };
    const Case cases[] = {
        {{kRoot, "Roads", "p1"}, Key::Delete, nullptr, IDNO, built},
        {{kRoot, "Roads", "p1"}, Key::Delete, nullptr, IDYES, u8"二维图层\n  Roads\n    Labels\n      t1\n  Sat\n"},
        {{kRoot, "Sat"}, Key::Menu, u8"删除图层", IDYES, u8"二维图层\n  Roads\n    Labels\n      t1\n"},
        {{kRoot}, Key::Delete, nullptr, IDNO, u8"二维图层\n  Roads\n    Labels\n      t1\n"},
        {{kRoot}, Key::Menu, u8"删除所有数据层", IDYES, u8"二维图层\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.back() + (c.answer == IDYES ? " yes" : " no"));
        answerer.Reset();
        answerer.ExpectMessageBox(c.answer).WithText("确实要删除吗？").WithCaption("提示");
        if (c.caption) ASSERT_TRUE(session->Pick(c.object, c.caption)) << ::testing::PrintToString(session->LastMenu());
        else ASSERT_TRUE(session->Press(c.object, c.key));
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
        EXPECT_EQ(answerer.MessageBoxes()[0].owner, session->Window());
        EXPECT_EQ(session->Tree(), c.tree);
    }
    EXPECT_TRUE(session->VisiblePane().empty());
    Start();
    EXPECT_EQ(session->Tree(), u8"二维图层\n");
}

// Opened without the module its objects came from: the bar above the tree
// and the status bar say how many are not shown, of which type and module;
// the bar can be closed. A deletion above them asks first whether to take
// them along (No: nothing changes, the library is not even asked), from the
// Delete key and from the menu alike.
TEST_F(DesktopEndToEndTest, ObjectsNotShownAreToldOfAndADeletionAsksFirst) {
    Start();
    Build();
    // The opener tries its modules while no workspace is open.
    session.reset();
    CoreWorkspaceOpener bare{CoreWorkspaceOptions{}};
    Start(&bare);
    EXPECT_EQ(session->Tree(), kRoot + "\n");
    const std::string file = std::string(GEO2D_EXAMPLES_MODULE).substr(std::string(GEO2D_EXAMPLES_MODULE).find_last_of("/\\") + 1);
    const std::string notice =
        "This workspace holds 5 objects that are not shown, since no loaded module provides their types; they stay in "
        "the file as they are.\n"
        "4 of the type {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} (module " + file + ")\n"
        "1 of the type {7A2D3B4C-5E6F-4071-9B82-A3C4D5E6F702} (module " + file + ")\n"
        "Start with the module (--module FILE, or put it in the modules folder) to show them.";
    EXPECT_EQ(session->InfoBar(), notice);
    EXPECT_NE(session->Status().find("; 5 objects not shown: no loaded module provides their types"), std::string::npos)
        << session->Status();
    ASSERT_TRUE(session->CloseInfoBar());
    EXPECT_EQ(session->InfoBar(), "");

    const std::string question = "This deletion also removes 5 objects that are not shown";
    answerer.ExpectMessageBox(IDNO).WithCaption("Geo2D Layer Tree");
    ASSERT_TRUE(session->Press({kRoot}, Key::Delete));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
    EXPECT_EQ(answerer.MessageBoxes()[0].text.find(question), 0u) << answerer.MessageBoxes()[0].text;
    EXPECT_EQ(answerer.MessageBoxes()[0].owner, session->Window());
    EXPECT_EQ(session->Status(), u8"Kept every layer: the objects not shown below it stay");

    // Opened again, the bar is back; Yes, then the library's own question.
    Start(&bare);
    EXPECT_EQ(session->InfoBar(), notice);
    answerer.Reset();
    answerer.ExpectMessageBox(IDYES).WithCaption("Geo2D Layer Tree");
    answerer.ExpectMessageBox(IDYES).WithText("确实要删除吗？").WithCaption("提示");
    ASSERT_TRUE(session->Pick({kRoot}, u8"删除所有数据层"));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(session->Status(), u8"Deleted every layer (5 objects)");
    EXPECT_EQ(session->InfoBar(), "");
    Start();
    EXPECT_EQ(session->Tree(), kRoot + "\n");
    EXPECT_EQ(session->InfoBar(), "");
}

TEST_F(DesktopEndToEndTest, UndoAndRedoFromTheKeyboardCarryOnAfterARestart) {
    Start();
    Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 1, "line");
    answerer.ExpectMessageBox(IDYES);
    ASSERT_TRUE(session->Pick({kRoot}, u8"删除所有数据层"));
    EXPECT_EQ(session->Tree(), u8"二维图层\n");

    Start();
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    // What came back is not said to be removed.
    EXPECT_EQ(session->Status(), u8"Undid: Deleted every layer (2 objects)");
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    line\n");
    EXPECT_EQ(session->VisiblePane(), (std::vector<std::string>{"line"}));
    ASSERT_TRUE(session->Shortcut(Key::Redo));
    EXPECT_EQ(session->Tree(), u8"二维图层\n");
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// A layer's check box clicked hides what lies below it from the pane and
// greys it, each object keeping its own box; one command, one undo step,
// and the own states are what a reopening shows.
TEST_F(DesktopEndToEndTest, ALayersCheckBoxHidesWhatLiesBelowItAsOneUndoStep) {
    Start();
    Build();
    const std::string built = session->Tree();
    const std::string hidden =
        u8"二维图层\n  Roads (hidden)\n    Labels (hidden) (greyed)\n      t1 (greyed)\n    p1 (greyed)\n  Sat\n";
    ASSERT_TRUE(session->ClickCheckBox({kRoot, "Roads"}));
    EXPECT_EQ(session->Tree(), hidden);
    EXPECT_TRUE(session->VisiblePane().empty());
    EXPECT_EQ(session->Status(), u8"Hid layer Roads");

    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Status(), u8"Undid: Hid layer Roads");
    EXPECT_EQ(session->Tree(), built);
    EXPECT_EQ(session->VisiblePane(), (std::vector<std::string>{"p1", "t1"}));
    ASSERT_TRUE(session->Shortcut(Key::Redo));

    Start();
    EXPECT_EQ(session->Tree(), hidden);
    EXPECT_TRUE(session->VisiblePane().empty());
    // An element hidden under the hidden layer stays hidden once the layer
    // is shown again.
    ASSERT_TRUE(session->ClickCheckBox({kRoot, "Roads", "p1"}));
    EXPECT_EQ(session->Status(), u8"Hid element p1");
    ASSERT_TRUE(session->ClickCheckBox({kRoot, "Roads"}));
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    Labels\n      t1\n    p1 (hidden)\n  Sat\n");
    EXPECT_EQ(session->VisiblePane(), (std::vector<std::string>{"t1"}));
    EXPECT_TRUE(answerer.MessageBoxes().empty());
}

// File > New and File > Open through the system's file dialogs as a person
// uses them (the name typed into the dialog, Enter), and a workspace opened
// again from the File menu's recent list. The file dialogs are the
// person's: none of them reaches the answerer as a message box.
TEST_F(DesktopEndToEndTest, NewOpenAndRecentWorkspacesFromTheFileMenu) {
    Start();
    Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    const std::string first = folder.File("w.geo2d"), fresh = folder.File("fresh.geo2d");

    ASSERT_TRUE(session->NewWithDialog(fresh)) << session->Status();
    EXPECT_EQ(session->Title(), "fresh.geo2d - Geo2D Layer Tree");
    EXPECT_EQ(session->Tree(), kRoot + "\n");
    EXPECT_TRUE(std::ifstream(fresh).good());
    Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");

    ASSERT_TRUE(session->OpenWithDialog(first)) << session->Status();
    EXPECT_EQ(session->Title(), "w.geo2d - Geo2D Layer Tree");
    EXPECT_EQ(session->Tree(), kRoot + "\n  Roads\n");

    // File > New never takes a file there already: the window keeps its workspace.
    ASSERT_TRUE(session->NewWithDialog(fresh));
    EXPECT_EQ(session->Title(), "w.geo2d - Geo2D Layer Tree");
    EXPECT_NE(session->Status().find("exists already"), std::string::npos) << session->Status();
    EXPECT_EQ(session->Tree(), kRoot + "\n  Roads\n");

    // Newest first: the workspace just opened, then the new one.
    ASSERT_TRUE(session->OpenRecent(2, fresh)) << ::testing::PrintToString(session->LastMenu());
    std::string newest = "&1 " + first;
    std::replace(newest.begin(), newest.end(), '/', '\\');
    ASSERT_GE(session->LastMenu().size(), 5u);
    EXPECT_EQ(session->LastMenu()[3], newest);
    EXPECT_EQ(session->Title(), "fresh.geo2d - Geo2D Layer Tree");
    EXPECT_EQ(session->Tree(), kRoot + "\n  Sat\n");
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

}  // namespace
}  // namespace geo2d::desktop
