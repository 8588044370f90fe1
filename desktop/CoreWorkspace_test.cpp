// The desktop host's workspace on the host core, as the windows see it
// (DesktopWorkspace): the shell's scenario of building, renaming, hiding,
// deleting with No and Yes, deleting all and reopening, with every change
// of the tree announced to the windows in its place and before the object
// goes. Dialogs and message boxes are answered through the scripted seam.
//
// Runs wherever the host core is built; the windows on top of it are tested
// under Wine (MainWindow_test.cpp).
#include "CoreWorkspace.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"

namespace geo2d::desktop {
namespace {

using geo2d::mfc::ScriptedModalAnswerer;

// Keeps its own copy of the tree from the announcements alone: rows by
// parent, as a tree view would.
class MirrorListener final : public TreeChangeListener {
public:
    void Added(ObjectHandle parent, ObjectHandle child, ObjectHandle previous) override {
        auto& rows = m_rows[parent];
        auto at = previous ? std::find(rows.begin(), rows.end(), previous) : rows.begin();
        if (previous && at != rows.end()) ++at;
        rows.insert(at, child);
    }
    void Removing(ObjectHandle parent, ObjectHandle object) override {
        auto& rows = m_rows[parent];
        rows.erase(std::remove(rows.begin(), rows.end(), object), rows.end());
        m_rows.erase(object);
        ++removals;
    }
    void Changed(ObjectHandle) override { ++changes; }

    std::vector<ObjectHandle> RowsOf(ObjectHandle parent) { return m_rows[parent]; }
    int removals = 0, changes = 0;

private:
    std::map<ObjectHandle, std::vector<ObjectHandle>> m_rows;
};

class CoreWorkspaceTest : public ::testing::Test {
protected:
    void Open() {
        workspace.reset();
        CoreWorkspaceOptions options;
        options.path = folder.File("w.geo2d");
        options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        workspace = OpenCoreWorkspace(options, &error);
        ASSERT_NE(workspace, nullptr) << error;
        workspace->SetListener(&mirror);
        mirror = MirrorListener();
    }

    ObjectHandle Row(ObjectHandle parent, const std::string& name) {
        for (ObjectHandle row : workspace->Rows(parent))
            if (workspace->Facts(row).displayName == name) return row;
        return nullptr;
    }

    // "name(alias)-" for a hidden one, rows in [].
    std::string Tree(ObjectHandle object) {
        const ObjectFacts facts = workspace->Facts(object);
        std::string text = facts.displayName;
        if (!facts.alias.empty() && facts.alias != facts.displayName) text += "(" + facts.alias + ")";
        if (facts.hidden) text += "-";
        const std::vector<ObjectHandle> rows = workspace->Rows(object);
        EXPECT_EQ(rows.size(), facts.rows);
        if (rows.empty()) return text;
        text += "[";
        for (size_t i = 0; i < rows.size(); ++i) text += (i ? "," : "") + Tree(rows[i]);
        return text + "]";
    }

    CommandOutcome Add(ObjectHandle object, const std::string& caption, UINT dialog, int row, const std::string& name) {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(dialog).ClickRow(row).Type(name).Ok();
        CommandOutcome outcome = workspace->Run(object, caption);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        return outcome;
    }

    CommandOutcome Delete(ObjectHandle object, const std::string& caption, int answer) {
        ScriptedModalAnswerer answerer;
        answerer.ExpectMessageBox(answer).WithText("确实要删除吗？");
        CommandOutcome outcome = workspace->Run(object, caption);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        return outcome;
    }

    geo2d::test_system::ScratchDir folder;
    std::unique_ptr<DesktopWorkspace> workspace;
    MirrorListener mirror;
};

TEST_F(CoreWorkspaceTest, TheShellsScenarioThroughTheWindowsView) {
    Open();
    ObjectHandle root = workspace->Root();
    // The root's menu as the library publishes it, its separator included.
    std::vector<std::string> menu;
    for (const MenuEntry& entry : workspace->Menu(root))
        menu.push_back(entry.kind == MenuEntry::Kind::Separator ? "-" : entry.caption);
    EXPECT_EQ(menu, (std::vector<std::string>{"重命名", "创建数据层", "显示所有数据层", "隐藏所有数据层", "-",
                                              "删除所有数据层"}));

    EXPECT_EQ(Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads").summary,
              "done: 创建数据层 on #0 /; added 1");
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");
    ObjectHandle roads = Row(root, "Roads");
    Add(roads, "添加图层", IDD_ADDCONTAINER_DIALOG, 2, "Labels");
    Add(roads, "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    Add(Row(roads, "Labels"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "t1");
    // Each new row was announced right after the row before it.
    EXPECT_EQ(mirror.RowsOf(root), workspace->Rows(root));
    EXPECT_EQ(mirror.RowsOf(roads), workspace->Rows(roads));
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"p1", "t1"}));

    workspace->Run(Row(roads, "p1"), "关闭");
    workspace->Run(Row(root, "Sat"), "关闭");
    {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
        EXPECT_EQ(workspace->Run(roads, "重命名").summary, "done: 重命名 on #1 /Roads; nothing changed; alias now \"Main roads\"");
    }
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"t1"}));
    const std::string built = "二维图层[Roads(Main roads)[Labels[t1],p1-],Sat-]";
    EXPECT_EQ(Tree(root), built);

    EXPECT_EQ(Delete(Row(roads, "p1"), "删除节点", IDNO).summary, "done: 删除节点 on #4 /Roads/p1; nothing changed");
    EXPECT_EQ(mirror.removals, 0);
    Delete(Row(roads, "p1"), "删除节点", IDYES);
    EXPECT_EQ(mirror.removals, 1);
    EXPECT_EQ(mirror.RowsOf(roads), workspace->Rows(roads));

    // Reopened: the same tree, from the file.
    Open();
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads(Main roads)[Labels[t1]],Sat-]");
    EXPECT_TRUE(workspace->CanUndo());
    EXPECT_EQ(workspace->Undo().succeeded, true);
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads(Main roads)[Labels[t1],p1-],Sat-]");
    EXPECT_TRUE(workspace->CanRedo());

    Delete(workspace->Root(), "删除所有数据层", IDNO);
    EXPECT_EQ(Delete(workspace->Root(), "删除所有数据层", IDYES).summary, "done: 删除所有数据层 on #0 /; removed 5");
    EXPECT_EQ(Tree(workspace->Root()), "二维图层");
    EXPECT_TRUE(mirror.RowsOf(workspace->Root()).empty());
    Open();
    EXPECT_EQ(Tree(workspace->Root()), "二维图层");
}

}  // namespace
}  // namespace geo2d::desktop
