// Several objects at once in the desktop host, as a person does it: real
// Ctrl and Shift clicks and Shift with the arrow keys (system input) on the
// real tree view, the selection read back from the items' own states
// (TVIS_SELECTED through TVM_GETITEM), and show, hide and delete on all of
// them as one command: the rows read back afterwards, Ctrl+Z taking the
// whole back at once, a deletion of several asked once by the window and a
// single one still by the library. On a real workspace file with the
// example module.
//
// Windows only (under Wine and Xvfb in the Windows build).
#include <gtest/gtest.h>

#include <functional>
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
using Labels = std::vector<std::string>;

const std::string kRoot = u8"二维图层";
const std::string kQuestion = "Delete the 3 objects selected, each with everything below it?";
// The virtual keys, which the framework's Win32 subset does not name.
constexpr int kLeftKey = 0x25, kUpKey = 0x26, kDownKey = 0x28, kEndKey = 0x23, kDeleteKey = 0x2E;
// Every item opened; what each command leaves is compared with it.
const std::string kBuilt = u8"二维图层\n  Roads\n    Labels\n      t1\n    p1\n  Sat\n    s1\n  Water\n";

class DesktopSelectionTest : public testing::SessionFixture {
protected:
    void Add(const Path& object, const std::string& caption, UINT dialog, const std::string& name) {
        answerer.ExpectDialog(dialog).ClickRow(0).Type(name).Ok();
        ASSERT_TRUE(session->Pick(object, caption)) << caption;
    }

    // The tree of kBuilt, every item opened, the root alone selected.
    void Build() {
        Start();
        for (const char* layer : {"Roads", "Sat", "Water"}) Add({kRoot}, u8"创建数据层", IDD_ADDCONTAINER_DIALOG, layer);
        Add({kRoot, "Roads"}, u8"添加图层", IDD_ADDCONTAINER_DIALOG, "Labels");
        Add({kRoot, "Roads", "Labels"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, "t1");
        Add({kRoot, "Roads"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, "p1");
        Add({kRoot, "Sat"}, u8"添加节点", IDD_ADDELEMENT_DIALOG, "s1");
        ASSERT_TRUE(answerer.Satisfied()) << answerer.Report();
        answerer.Reset();
        ASSERT_EQ(session->Tree(), kBuilt);
    }

    // A plain click on the first, Ctrl+click on the others.
    void Select(const std::vector<Path>& objects) {
        for (size_t i = 0; i < objects.size(); ++i) ASSERT_TRUE(session->ClickWith(objects[i], i > 0, false));
        ASSERT_EQ(session->Selected().size(), objects.size());
    }
};

TEST_F(DesktopSelectionTest, CtrlAndShiftSelectAsOnEveryTreeOfThePlatform) {
    Build();
    EXPECT_EQ(session->Selected(), Labels{kRoot});
    struct Step {
        const char* what;
        std::function<bool()> input;
        Labels selected;
    };
    auto click = [this](Path path, bool control, bool shift) {
        return [this, path, control, shift] { return session->ClickWith(path, control, shift); };
    };
    auto shifted = [this](int key) {
        return [this, key] {
            session->TypeWithShift(key);
            return true;
        };
    };
    const Step steps[] = {
        {"click", click({kRoot, "Roads"}, false, false), {"Roads"}},
        {"ctrl+click adds", click({kRoot, "Sat"}, true, false), {"Roads", "Sat"}},
        {"ctrl+click adds below", click({kRoot, "Roads", "p1"}, true, false), {"Roads", "p1", "Sat"}},
        {"ctrl+click takes out", click({kRoot, "Roads"}, true, false), {"p1", "Sat"}},
        {"shift+click from the anchor", click({kRoot, "Water"}, false, true),
         {"Roads", "Labels", "t1", "p1", "Sat", "s1", "Water"}},
        {"shift+click upwards", click({kRoot}, false, true), {kRoot, "Roads"}},
        {"click selects one", click({kRoot, "Roads", "Labels", "t1"}, false, false), {"t1"}},
        {"shift+down", shifted(kDownKey), {"t1", "p1"}},
        {"shift+down again", shifted(kDownKey), {"t1", "p1", "Sat"}},
        {"shift+up", shifted(kUpKey), {"t1", "p1"}},
        {"shift+end", shifted(kEndKey), {"t1", "p1", "Sat", "s1", "Water"}},
        {"ctrl+shift+click adds a range", click({kRoot, "Roads"}, true, true),
         {"Roads", "Labels", "t1", "p1", "Sat", "s1", "Water"}},
        {"click on the focused item", click({kRoot, "Roads"}, false, false), {"Roads"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.input());
        EXPECT_EQ(session->Selected(), step.selected);
    }

    // A right click on one of several keeps them, its menu offering only
    // what acts on each; on another item it selects that one alone.
    ASSERT_TRUE(session->ClickWith({kRoot, "Sat", "s1"}, true, false));
    ASSERT_TRUE(session->PickOnItem({kRoot, "Roads"}, ""));
    EXPECT_EQ(session->Selected(), (Labels{"Roads", "s1"}));
    EXPECT_EQ(session->LastMenu(), (Labels{u8"打开", u8"关闭", u8"设为活动 (greyed)", u8"关联数据 (greyed)",
                                           u8"删除关联 (greyed)", u8"添加图层 (greyed)", u8"添加节点 (greyed)", "-",
                                           u8"重命名 (greyed)", u8"删除图层"}));
    ASSERT_TRUE(session->PickOnItem({kRoot, "Water"}, ""));
    EXPECT_EQ(session->Selected(), Labels{"Water"});
    EXPECT_EQ(session->LastMenu().back(), u8"删除图层");
    // Collapsing a layer takes what it hides out of the selection.
    // s1 was clicked a moment ago: this Ctrl+click may come as a double
    // click, which selects as a click does.
    ASSERT_TRUE(session->ClickWith({kRoot, "Sat", "s1"}, true, false));
    ASSERT_TRUE(session->ClickWith({kRoot, "Roads", "p1"}, true, false));
    ASSERT_TRUE(session->ClickWith({kRoot, "Sat"}, true, false));
    ASSERT_EQ(session->Selected(), (Labels{"p1", "Sat", "s1", "Water"}));
    session->TypeOnTree(kLeftKey);
    EXPECT_EQ(session->Selected(), (Labels{"p1", "Sat", "Water"}));
    EXPECT_TRUE(answerer.MessageBoxes().empty());
}

// Check boxes, Space and the menu on one of several: one command each,
// taken back whole by one Ctrl+Z.
TEST_F(DesktopSelectionTest, ShowingAndHidingSeveralIsOneCommandAndOneUndo) {
    Build();
    Select({{kRoot, "Roads", "p1"}, {kRoot, "Sat"}, {kRoot, "Roads", "Labels", "t1"}});
    const std::string hidden =
        u8"二维图层\n  Roads\n    Labels\n      t1 (hidden)\n    p1 (hidden)\n  Sat (hidden)\n    s1 (greyed)\n  Water\n";
    struct Case {
        const char* what;
        std::function<bool()> input;
        std::string tree;
    };
    const Case cases[] = {
        {"a selected item's box", [this] { return session->ClickCheckBoxOnItem({kRoot, "Sat"}); }, hidden},
        {"undone at once", [this] { return session->Shortcut(Key::Undo); }, kBuilt},
        {"space", [this] { return session->PressOnTree(Key::Space); }, hidden},
        {"shown from the menu", [this] { return session->PickOnItem({kRoot, "Roads", "p1"}, u8"打开"); }, kBuilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.input());
        EXPECT_EQ(session->TreeAsItIs(), c.tree);
        EXPECT_EQ(session->Selected(), (Labels{"t1", "p1", "Sat"}));
    }
    EXPECT_EQ(session->VisiblePane(), (Labels{"p1", "s1", "t1"}));
    EXPECT_EQ(session->Status(), "Showed 3 objects");
    // The box of an item not selected turns it alone.
    ASSERT_TRUE(session->ClickCheckBoxOnItem({kRoot, "Water"}));
    EXPECT_EQ(session->Status(), "Hid layer Water") << session->Status();
    EXPECT_TRUE(answerer.MessageBoxes().empty());
}

// A deletion of several asks once, owned by the main window (No changes
// nothing); Yes deletes them all, what lies below a deleted layer with it,
// with no question of the library's shown; Ctrl+Z brings the whole back,
// also after a restart. One object alone is still asked by the library.
TEST_F(DesktopSelectionTest, DeletingSeveralAsksOnceAndIsUndoneAtOnce) {
    Build();
    Select({{kRoot, "Roads"}, {kRoot, "Roads", "p1"}, {kRoot, "Sat"}});
    answerer.ExpectMessageBox(IDNO).WithText(kQuestion).WithCaption("Geo2D Layer Tree");
    session->TypeOnTree(kDeleteKey);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(session->Status(), "Kept the 3 objects selected");
    EXPECT_EQ(session->TreeAsItIs(), kBuilt);
    EXPECT_EQ(session->Selected(), (Labels{"Roads", "p1", "Sat"}));

    answerer.Reset();
    answerer.ExpectMessageBox(IDYES).WithText(kQuestion);
    ASSERT_TRUE(session->PressOnTree(Key::Delete));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
    EXPECT_EQ(answerer.MessageBoxes()[0].owner, session->Window());
    const std::string deleted = u8"二维图层\n  Water\n";
    EXPECT_EQ(session->TreeAsItIs(), deleted);
    EXPECT_EQ(session->Status(), "Deleted 3 objects");
    EXPECT_TRUE(session->VisiblePane().empty());

    ASSERT_TRUE(session->Shortcut(Key::Undo));
    EXPECT_EQ(session->Tree(), kBuilt);
    EXPECT_EQ(session->Status(), "Undid: Deleted 3 objects");
    Start();
    ASSERT_TRUE(session->Shortcut(Key::Redo));
    EXPECT_EQ(session->Tree(), deleted);

    // The root with an object: the root's items stand for the whole tree,
    // so it is left out, and the one left is asked about by the library.
    ASSERT_TRUE(session->Shortcut(Key::Undo));
    ASSERT_EQ(session->Tree(), kBuilt);
    Select({{kRoot}, {kRoot, "Water"}});
    answerer.Reset();
    answerer.ExpectMessageBox(IDYES).WithText("确实要删除吗？").WithCaption("提示");
    ASSERT_TRUE(session->PickOnItem({kRoot, "Water"}, u8"删除图层"));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(session->Tree(), u8"二维图层\n  Roads\n    Labels\n      t1\n    p1\n  Sat\n    s1\n");
}

}  // namespace
}  // namespace geo2d::desktop
