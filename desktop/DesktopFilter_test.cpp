// The filter box and the properties pane end to end, as a person uses
// them: the real main window on a workspace file of the host core, the
// library and the example module; the filter typed into the real box key
// by key (Ctrl+F, Esc), objects clicked, and the tree and the pane read
// back from their controls. The filter only reads: the commands run while
// it is on are the only ones the history holds.
//
// Windows only (under Wine and Xvfb in the Windows build).
#include <gtest/gtest.h>

#include <map>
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
using Path = std::vector<std::string>;

const std::string kRoot = u8"二维图层";

class DesktopFilterTest : public testing::SessionFixture {
protected:
    // Roads (a vector layer, renamed Main roads) with the point p1 and the
    // annotation layer Labels holding the label 北京; Sat, a raster layer.
    void Build() {
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
        Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
        Add({kRoot, "Roads"}, u8"添加图层", IDD_ADDCONTAINER_DIALOG, 2, "Labels");
        Add({kRoot, "Roads", "Labels"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, 0, "北京");
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
        ASSERT_TRUE(session->Press({kRoot, "Roads"}, Key::Rename));
    }
};

// Typed into the box: by alias, by a Chinese name, by a type name (the
// example module's own words), in either case; Esc brings the tree back
// as it was opened.
TEST_F(DesktopFilterTest, TypedTextShowsTheMatchingObjectsWithTheirAncestors) {
    Start();
    Build();
    const std::string whole = session->ShownTree();
    struct Typed {
        const char* text;
        const char* tree;
    };
    const Typed cases[] = {
        {"MAIN", u8"二维图层\n  Roads (Main roads)\n"},
        {u8"京", u8"二维图层\n  Roads (Main roads)\n    Labels\n      北京\n"},
        {u8"注记", u8"二维图层\n  Roads (Main roads)\n    Labels\n      北京\n"},
        {u8"点", u8"二维图层\n  Roads (Main roads)\n    p1\n"},
        {u8"栅格图层", u8"二维图层\n  Sat\n"},
        {"P1", u8"二维图层\n  Roads (Main roads)\n    p1\n"},
    };
    for (const Typed& typed : cases) {
        ASSERT_TRUE(session->TypeFilter(typed.text)) << typed.text;
        EXPECT_EQ(session->ShownTree(), typed.tree) << typed.text;
    }
    EXPECT_TRUE(session->EscapeFilter());
    EXPECT_EQ(session->ShownTree(), whole);
}

// While filtered, a click shows the object's properties as the shell's
// `store` reads its node, and Space hides it as one command; the history
// holds that command and nothing of the filter, and the file keeps it.
TEST_F(DesktopFilterTest, PropertiesAndCommandsWhileFilteredReachTheStore) {
    Start();
    Build();
    ASSERT_TRUE(session->TypeFilter(u8"京"));
    const Path beijing{kRoot, "Roads (Main roads)", "Labels", u8"北京"};
    std::map<std::string, std::string> shown;
    for (const std::vector<std::string>& row : session->Properties(beijing)) {
        ASSERT_EQ(row.size(), 2u);
        shown[row[0]] = row[1];
    }
    const std::string module = std::string(GEO2D_EXAMPLES_MODULE).substr(std::string(GEO2D_EXAMPLES_MODULE).find_last_of("/\\") + 1);
    EXPECT_EQ(shown["Type"], u8"注记");
    EXPECT_EQ(shown["Module"], module);
    EXPECT_EQ(shown["Node path"], u8"/二维图层/Roads/Labels/北京");
    EXPECT_EQ(shown["URL"], u8"rpk://_PxWorkSpace/二维图层/Roads/Labels/北京");
    EXPECT_EQ(shown["Alias"], u8"北京");
    EXPECT_EQ(shown["Type GUID"].size(), 38u) << shown["Type GUID"];

    ASSERT_TRUE(session->Press(beijing, Key::Space));
    EXPECT_EQ(session->ShownTree(), u8"二维图层\n  Roads (Main roads)\n    Labels\n      北京 (hidden)\n");
    EXPECT_EQ(session->Properties({kRoot, "Roads (Main roads)"})[0],
              (std::vector<std::string>{"Type", u8"矢量图层"}));
    ASSERT_TRUE(session->TypeFilter(""));
    ASSERT_TRUE(session->EscapeFilter());
    // The one undo step is the hiding; the next one is the rename.
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Status(), u8"Undid: Hid element 北京");
    ASSERT_TRUE(session->Shortcut(Key::Redo));

    Start();
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads (Main roads)\n    Labels\n      北京 (hidden)\n    p1\n  Sat\n");
}

}  // namespace
}  // namespace geo2d::desktop
