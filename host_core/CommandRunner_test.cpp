// Commands as every host runs them, on a real host with an SQLite workspace
// in a scratch folder: a pick is one command that says which objects it
// added, removed and changed, undo and redo say the same of the tree they
// rebuild, and an exception out of a module is caught at the boundary with
// the operation, object, type, GUID and module named, the workspace left as
// it was. Texts here are CP936, as the core's are.
#include "CommandRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuCommands.h"
#include "NodeBinder.h"
#include "SystemLibrary.h"
#include "TreeFacts.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"
#include "testing/RunnerFixture.h"

namespace geo2d::host {
namespace {

class Commands : public testing::RunnerFixture {
protected:
    // Adds a layer of the type in row `row` of the root's type list.
    CommandResult AddLayer(const std::string& name, int row = 0) {
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(row).Type(name).Ok();
        return runner->Pick(host->Root(), "创建数据层", {});
    }
};

TEST_F(Commands, EachCommandSaysWhichObjectsItAddedRemovedAndChanged) {
    Open({GEO2D_EXAMPLES_MODULE});
    CommandResult added = AddLayer("Roads");
    ASSERT_EQ(added.kind, CommandResult::Kind::Done) << added.message;
    VESK::PluginBase* roads = At("/Roads");
    EXPECT_EQ(added.changes.added, std::vector<VESK::PluginBase*>{roads});
    EXPECT_TRUE(added.changes.removed.empty() && added.changes.changed.empty());

    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(0).Type("Bridge").Ok();
    ASSERT_EQ(runner->Pick(roads, "添加节点", {}).kind, CommandResult::Kind::Done);
    VESK::PluginBase* bridge = At("/Roads/Bridge");

    // Hidden: changed, and the visible query no longer answers with it.
    ASSERT_EQ(QueryVisibleElements(), std::vector<VESK::Element*>{dynamic_cast<VESK::Element*>(bridge)});
    CommandResult hidden = runner->Pick(bridge, "关闭", {});
    EXPECT_EQ(hidden.changes.changed, std::vector<VESK::PluginBase*>{bridge});
    EXPECT_GE(hidden.changes.visibilityChanges, 1u);
    EXPECT_TRUE(QueryVisibleElements().empty());

    // Renamed: the alias lives in the node, and the command says so.
    answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
    CommandResult renamed = runner->Pick(roads, "重命名", {});
    EXPECT_TRUE(renamed.changes.aliasChanged);
    EXPECT_EQ(renamed.changes.changed, std::vector<VESK::PluginBase*>{roads});
    EXPECT_EQ(AliasOf(roads), "Main roads");

    // Deleted, top down; then undone: the same objects come back, new.
    answerer.ExpectMessageBox(IDYES);
    CommandResult deleted = runner->Pick(host->Root(), "删除所有数据层", {});
    ASSERT_EQ(deleted.kind, CommandResult::Kind::Done) << deleted.message;
    EXPECT_EQ(deleted.changes.removed, (std::vector<const VESK::PluginBase*>{roads, bridge}));
    EXPECT_TRUE(deleted.changes.added.empty());
    CommandResult undone = runner->Undo(1);
    ASSERT_EQ(undone.kind, CommandResult::Kind::Done) << undone.message;
    ASSERT_EQ(undone.steps.size(), 1u);
    EXPECT_EQ(undone.steps[0].label, "删除所有数据层");
    EXPECT_EQ(undone.changes.added, (std::vector<VESK::PluginBase*>{At("/Roads"), At("/Roads/Bridge")}));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

TEST_F(Commands, APickKeptForUndoUnderTheFrontEndsLabelOrNotAtAll) {
    Open({GEO2D_EXAMPLES_MODULE});
    CommandRunner::Hooks hooks;
    hooks.label = [](const CommandChanges& changes) { return "added " + std::to_string(changes.added.size()); };
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("Roads").Ok();
    ASSERT_EQ(runner->Pick(host->Root(), "创建数据层", hooks).kind, CommandResult::Kind::Done);
    std::vector<nodestore::HistoryRow> rows;
    std::string error;
    ASSERT_TRUE(undo->Rows(&rows, &error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "added 1");

    // Stopped by the front end inside the command: nothing is kept.
    hooks.stopped = [] { return true; };
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("Rivers").Ok();
    EXPECT_EQ(runner->Pick(host->Root(), "创建数据层", hooks).kind, CommandResult::Kind::Stopped);
    Open({GEO2D_EXAMPLES_MODULE});
    EXPECT_EQ(ChildrenOf(host->Root()).size(), 1u);
    ASSERT_TRUE(undo->Rows(&rows, &error)) << error;
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

TEST_F(Commands, AnExceptionIsCaughtAndNamedAndTheWorkspaceIsAsItWas) {
    const std::string module =
        std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + system::kModulePrefix + "geo2d_broken_throwing_hook" + system::kModuleSuffix;
    Open({module});
    // Row 1 of the root's type list is the broken layer type.
    ASSERT_EQ(AddLayer("Bad").kind, CommandResult::Kind::Done);
    CommandResult failed = runner->Pick(At("/Bad"), "关联数据", {});
    EXPECT_EQ(failed.kind, CommandResult::Kind::Failed);
    EXPECT_TRUE(failed.treeRebuilt);
    EXPECT_EQ(failed.message,
              "\"关联数据\" on #1 /Bad [坏图层 {0B5E0000-0000-4000-8000-000000000005}, module libgeo2d_broken_throwing_hook" +
                  std::string(system::kModuleSuffix) + "] failed: std::runtime_error (\"the data source is gone\") came out "
              "of its onExecute; the workspace is as it was before the command");
    // The value the hook wrote before it threw went with the batch.
    CString value;
    EXPECT_LE(BoundNodeOf(At("/Bad"))->GetValue("BrokenSource", value), 0) << value.str();
    std::vector<nodestore::HistoryRow> rows;
    std::string error;
    ASSERT_TRUE(undo->Rows(&rows, &error)) << error;
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(Commands, TheTreeAndMenusAsAHostListsThem) {
    Open({GEO2D_EXAMPLES_MODULE});
    ASSERT_EQ(AddLayer("Roads").kind, CommandResult::Kind::Done);
    VESK::PluginBase* roads = At("/Roads");
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(0).Type("Bridge").Ok();
    ASSERT_EQ(runner->Pick(roads, "添加节点", {}).kind, CommandResult::Kind::Done);
    ASSERT_EQ(runner->Pick(At("/Roads/Bridge"), "关闭", {}).kind, CommandResult::Kind::Done);

    const ObjectFacts root = FactsOf(host->Root(), host->Index());
    EXPECT_EQ(root.id, 0);
    EXPECT_TRUE(root.layer && root.bound);
    EXPECT_EQ(root.children, 1u);
    EXPECT_EQ(ChildrenOf(host->Root()), std::vector<VESK::PluginBase*>{roads});
    const ObjectFacts layer = FactsOf(roads, host->Index());
    EXPECT_EQ(layer.displayName, "Roads");
    EXPECT_EQ(layer.alias, "Roads");
    EXPECT_EQ(layer.typeName, "矢量图层");
    EXPECT_EQ(layer.children, 1u);
    const ObjectFacts element = FactsOf(ChildrenOf(roads).at(0), host->Index());
    EXPECT_FALSE(element.layer || element.visible);
    EXPECT_EQ(element.id, 2);
    EXPECT_EQ(element.displayName, "Bridge");
    EXPECT_TRUE(ChildrenOf(ChildrenOf(roads).at(0)).empty());

    // The root's menu with its separator where the library puts it.
    std::vector<std::string> drawn;
    for (const MenuEntry& entry : MenuOf(host->Root())) drawn.push_back(entry.separator ? "-" : entry.caption);
    EXPECT_EQ(drawn, (std::vector<std::string>{"重命名", "创建数据层", "显示所有数据层", "隐藏所有数据层", "-",
                                               "删除所有数据层"}));
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

}  // namespace
}  // namespace geo2d::host
