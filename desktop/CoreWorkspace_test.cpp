// The desktop host's workspace on the host core, as the windows see it
// (DesktopWorkspace): the shell's scenario of building, renaming, hiding,
// deleting with No and Yes, deleting all, reopening and undoing, with what
// each command changed, for the windows to follow. Dialogs and message
// boxes are answered through the scripted seam.
//
// Runs wherever the host core is built; the windows on top of it are tested
// under Wine (MainWindow_test.cpp).
#include "CoreWorkspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SystemLibrary.h"
#include "TextFilter.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/nodestore/NodeStore.h"
#include "platform/testing/ScratchDir.h"
#include "plugin/Geo2DConstants.h"
#include "resources/resource.h"

namespace geo2d::desktop {
namespace {

using geo2d::mfc::ScriptedModalAnswerer;

class CoreWorkspaceTest : public ::testing::Test {
protected:
    void Open(bool withModule = true) {
        workspace.reset();
        CoreWorkspaceOptions options;
        options.path = folder.File("w.geo2d");
        if (withModule) options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        workspace = OpenCoreWorkspace(options, &error);
        ASSERT_NE(workspace, nullptr) << error;
    }

    ObjectHandle Row(ObjectHandle parent, const std::string& name) {
        for (ObjectHandle row : workspace->Rows(parent))
            if (workspace->Facts(row).displayName == name) return row;
        return nullptr;
    }

    // "name(alias)-" for one hidden itself, "~" after it for one under a
    // hidden layer, rows in [].
    std::string Tree(ObjectHandle object) {
        const ObjectFacts facts = workspace->Facts(object);
        std::string text = facts.displayName;
        if (!facts.alias.empty() && facts.alias != facts.displayName) text += "(" + facts.alias + ")";
        if (facts.hidden) text += "-";
        if (facts.hiddenAbove) text += "~";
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
};

// Hiding a layer names the layers whose own state changed; the facts of
// everything below it say it is hidden above, the query leaves its
// elements out, and undo brings the view back.
TEST_F(CoreWorkspaceTest, AHiddenLayerHidesWhatLiesBelowItFromTheView) {
    Open();
    ObjectHandle root = workspace->Root();
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    ObjectHandle roads = Row(root, "Roads");
    Add(roads, "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    Add(roads, "添加图层", IDD_ADDCONTAINER_DIALOG, 2, "Labels");
    Add(Row(roads, "Labels"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "t1");
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Sat");
    Add(Row(root, "Sat"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "s1");

    const CommandOutcome hidden = workspace->Run(roads, "关闭");
    EXPECT_EQ(hidden.changes.changed, (std::vector<ObjectHandle>{roads, Row(roads, "Labels")}));
    EXPECT_EQ(Tree(root), "二维图层[Roads-[Labels-~[t1~],p1~],Sat[s1]]");
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"s1"}));
    workspace->Undo();
    EXPECT_EQ(Tree(root), "二维图层[Roads[Labels[t1],p1],Sat[s1]]");
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"p1", "s1", "t1"}));
    // Hiding every layer from the root hides the root itself too.
    workspace->Run(root, "隐藏所有数据层");
    EXPECT_EQ(Tree(root), "二维图层-[Roads-~[Labels-~[t1~],p1~],Sat-~[s1~]]");
    EXPECT_TRUE(workspace->VisibleElements().empty());
}

// A window reading the facts of many objects does so in one transaction of
// the store: the answers are those of reads one by one, and the store is
// free again afterwards, a command then kept as any.
TEST_F(CoreWorkspaceTest, ReadsTogetherAnswerAsReadsAloneAndLeaveTheStoreToTheNextCommand) {
    Open();
    Add(workspace->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    Add(Row(workspace->Root(), "Roads"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    Open();
    ObjectHandle root = workspace->Root();
    const std::string alone = Tree(root);
    workspace->BeginReads();
    EXPECT_EQ(Tree(root), alone);
    workspace->BeginReads();
    EXPECT_EQ(Tree(root), alone);
    workspace->EndReads();
    workspace->EndReads();
    EXPECT_EQ(geo2d::nodestore::AcquireDepth("_PxWorkSpace"), 0);
    {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
        EXPECT_TRUE(workspace->Run(Row(root, "Roads"), "重命名").succeeded);
    }
    Open();
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads(Main roads)[p1]]");
    EXPECT_EQ(workspace->Undo().summary, "Undid: Renamed layer Roads to Main roads");
}

TEST_F(CoreWorkspaceTest, TheShellsScenarioThroughTheWindowsView) {
    Open();
    ObjectHandle root = workspace->Root();
    // The root's menu as the library publishes it, its separator included.
    std::vector<std::string> menu;
    for (const MenuEntry& entry : workspace->Menu(root))
        menu.push_back(entry.kind == MenuEntry::Kind::Separator ? "-" : entry.caption);
    EXPECT_EQ(menu, (std::vector<std::string>{"重命名", "创建数据层", "显示所有数据层", "隐藏所有数据层", "-",
                                              "删除所有数据层"}));

    CommandOutcome first = Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    EXPECT_EQ(first.summary, "Added layer Roads");
    ObjectHandle roads = Row(root, "Roads");
    EXPECT_EQ(first.changes.added, (std::vector<ObjectHandle>{roads}));
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");
    Add(roads, "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    // A child layer goes before the elements: its row follows the last child layer's.
    CommandOutcome labels = Add(roads, "添加图层", IDD_ADDCONTAINER_DIALOG, 2, "Labels");
    ASSERT_EQ(labels.changes.added.size(), 1u);
    EXPECT_EQ(workspace->RowBefore(labels.changes.added[0]), nullptr);
    EXPECT_EQ(workspace->RowBefore(Row(roads, "p1")), labels.changes.added[0]);
    EXPECT_EQ(workspace->Parent(labels.changes.added[0]), roads);
    Add(Row(roads, "Labels"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "t1");
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"p1", "t1"}));

    ObjectHandle p1 = Row(roads, "p1");
    CommandOutcome hid = workspace->Run(p1, "关闭");
    EXPECT_EQ(hid.changes.changed, (std::vector<ObjectHandle>{p1}));
    EXPECT_EQ(hid.summary, "Hid element p1");
    workspace->Run(Row(root, "Sat"), "关闭");
    {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
        // The alias lives in the node: the change list names the layer all the same.
        CommandOutcome renamed = workspace->Run(roads, "重命名");
        EXPECT_EQ(renamed.changes.changed, (std::vector<ObjectHandle>{roads}));
        EXPECT_EQ(renamed.summary, "Renamed layer Roads to Main roads");
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    }
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"t1"}));
    const std::string built = "二维图层[Roads(Main roads)[Labels[t1],p1-],Sat-]";
    EXPECT_EQ(Tree(root), built);

    EXPECT_EQ(Delete(p1, "删除节点", IDNO).summary, "Kept element p1");
    EXPECT_EQ(Delete(p1, "删除节点", IDYES).changes.removed, (std::vector<ObjectHandle>{p1}));

    // Reopened: the same tree, from the file.
    Open();
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads(Main roads)[Labels[t1]],Sat-]");
    EXPECT_TRUE(workspace->CanUndo());
    EXPECT_FALSE(workspace->CanRedo());
    // The deletion taken back, across the restart: the point in its place again.
    CommandOutcome undone = workspace->Undo();
    EXPECT_EQ(undone.summary, "Undid: Deleted element p1");
    EXPECT_EQ(undone.changes.added.size(), 1u);
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads(Main roads)[Labels[t1],p1-],Sat-]");
    EXPECT_TRUE(workspace->CanRedo());
    EXPECT_EQ(workspace->Redo().summary, "Redid: Deleted element p1");
    workspace->Undo();

    Delete(workspace->Root(), "删除所有数据层", IDNO);
    CommandOutcome all = Delete(workspace->Root(), "删除所有数据层", IDYES);
    EXPECT_EQ(all.summary, "Deleted every layer (5 objects)");
    EXPECT_EQ(all.changes.removed.size(), 5u);
    EXPECT_EQ(Tree(workspace->Root()), "二维图层");
    Open();
    EXPECT_EQ(Tree(workspace->Root()), "二维图层");
}

// Opened without the module its objects came from: the workspace counts
// them by type with that module named, and a deletion above them asks first
// whether to take them along (No: not even the deletion's own question),
// then asks its own.
TEST_F(CoreWorkspaceTest, ObjectsNotShownAreCountedAndADeletionAsksBeforeTakingThemAlong) {
    Open();
    Add(workspace->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    Add(Row(workspace->Root(), "Roads"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    Add(workspace->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 1, "Sat");
    EXPECT_TRUE(workspace->Unshown().empty());

    Open(false);
    const std::string module = std::string(GEO2D_EXAMPLES_MODULE).substr(std::string(GEO2D_EXAMPLES_MODULE).find_last_of("/\\") + 1);
    const std::vector<UnshownObjects> unshown = workspace->Unshown();
    ASSERT_EQ(unshown.size(), 2u);
    EXPECT_EQ(unshown[0].guid, "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}");
    EXPECT_EQ(unshown[0].module, module);
    EXPECT_EQ(unshown[0].objects, 2u);
    EXPECT_EQ(unshown[1].objects, 1u);
    for (int answer : {IDNO, IDYES}) {
        ScriptedModalAnswerer answerer;
        answerer.ExpectMessageBox(answer).WithCaption("Geo2D Layer Tree").WithFlags(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer == IDYES) answerer.ExpectMessageBox(IDYES).WithText("确实要删除吗？");
        CommandOutcome outcome = workspace->Run(workspace->Root(), "删除所有数据层");
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        ASSERT_FALSE(answerer.MessageBoxes().empty());
        const std::string& asked = answerer.MessageBoxes()[0].text;
        EXPECT_EQ(asked.find("This deletion also removes 3 objects that are not shown"), 0u) << asked;
        EXPECT_NE(asked.find("\n2 of the type {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} (module " + module + ")\n"),
                  std::string::npos)
            << asked;
        EXPECT_EQ(outcome.summary, answer == IDNO ? "Kept every layer: the objects not shown below it stay"
                                                  : "Deleted every layer (3 objects)");
        EXPECT_EQ(workspace->Unshown().size(), answer == IDNO ? 2u : 0u);
    }
    Open();
    EXPECT_EQ(Tree(workspace->Root()), "二维图层");
}

// Several objects as one command: one label in the status line and the
// history, the library's questions answered for the person, one undo.
TEST_F(CoreWorkspaceTest, SeveralObjectsAreHiddenAndDeletedAsOneCommand) {
    Open();
    ObjectHandle root = workspace->Root();
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    ObjectHandle roads = Row(root, "Roads");
    Add(roads, "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Sat");
    Add(Row(root, "Sat"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "s1");
    ObjectHandle p1 = Row(roads, "p1"), s1 = Row(Row(root, "Sat"), "s1");

    const CommandOutcome hidden = workspace->RunEach({{p1, "关闭"}, {s1, "关闭"}}, "Hid 2 objects", false);
    EXPECT_EQ(hidden.summary, "Hid 2 objects");
    EXPECT_EQ(hidden.changes.changed, (std::vector<ObjectHandle>{p1, s1}));
    EXPECT_EQ(Tree(root), "二维图层[Roads[p1-],Sat[s1-]]");

    ScriptedModalAnswerer answerer;
    const CommandOutcome deleted =
        workspace->RunEach({{p1, "删除节点"}, {roads, "删除图层"}, {s1, "删除节点"}}, "Deleted 3 objects", true);
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_EQ(deleted.summary, "Deleted 3 objects");
    EXPECT_EQ(deleted.changes.removed.size(), 3u);
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Sat]");
    EXPECT_EQ(workspace->Undo().summary, "Undid: Deleted 3 objects");
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads[p1-],Sat[s1-]]");
    EXPECT_EQ(workspace->Undo().summary, "Undid: Hid 2 objects");
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads[p1],Sat[s1]]");

    // Without the module: what goes along below several is counted once.
    Open(false);
    root = workspace->Root();
    const std::vector<UnshownObjects> below = workspace->UnshownBelow({root, root});
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].objects, 4u);
}

std::vector<ObjectHandle> Sorted(std::vector<ObjectHandle> objects) {
    std::sort(objects.begin(), objects.end());
    return objects;
}

// The filter's table of names is made once and then follows the commands:
// after each, it answers as a walk of the whole tree does, for names,
// aliases and type names, across a rename, a deletion and its undo.
TEST_F(CoreWorkspaceTest, TheFilterAnswersAsAWalkOfTheTreeAfterEveryCommand) {
    Open();
    ObjectHandle root = workspace->Root();
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    ObjectHandle roads = Row(root, "Roads");
    Add(roads, "添加节点", IDD_ADDELEMENT_DIALOG, 0, "Bridge");
    const std::string layerType = workspace->Facts(roads).typeName;
    const std::string pointType = workspace->Facts(Row(roads, "Bridge")).typeName;
    ASSERT_FALSE(layerType.empty());
    ASSERT_NE(layerType, pointType);
    const std::vector<std::string> texts = {"road", "BRIDGE", "main", "sat", layerType, pointType, "", "北京"};
    auto agree = [&](const std::string& step) {
        for (const std::string& text : texts)
            EXPECT_EQ(Sorted(workspace->Matching(TextFilter(text))), Sorted(WalkMatching(*workspace, TextFilter(text))))
                << "filter \"" << text << "\" after " << step;
    };
    EXPECT_EQ(workspace->Matching(TextFilter("road")), (std::vector<ObjectHandle>{roads}));
    EXPECT_EQ(workspace->Matching(TextFilter(layerType)), (std::vector<ObjectHandle>{roads}));

    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Sat");
    Add(Row(root, "Sat"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "北京");
    agree("adding");
    {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
        workspace->Run(roads, "重命名");
    }
    EXPECT_EQ(workspace->Matching(TextFilter("MAIN")), (std::vector<ObjectHandle>{roads}));
    agree("renaming");
    Delete(Row(root, "Sat"), "删除图层", IDYES);
    EXPECT_TRUE(workspace->Matching(TextFilter("北京")).empty());
    agree("deleting");
    workspace->Undo();
    EXPECT_EQ(workspace->Matching(TextFilter("北京")).size(), 1u);
    agree("undoing");
}

// The properties pane's lines: the type and its module, then the node as
// the shell's `store` shows it.
TEST_F(CoreWorkspaceTest, PropertiesNameTheTypeItsModuleAndTheNodesPathUrlAliasAndValues) {
    Open();
    ObjectHandle root = workspace->Root();
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    ObjectHandle roads = Row(root, "Roads");
    {
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("Main roads").Ok();
        workspace->Run(roads, "重命名");
    }
    std::map<std::string, std::string> shown;
    std::vector<std::string> order;
    for (const Property& property : workspace->Properties(roads)) {
        shown[property.name] = property.value;
        order.push_back(property.name);
    }
    const std::string module = std::string(GEO2D_EXAMPLES_MODULE).substr(std::string(GEO2D_EXAMPLES_MODULE).find_last_of("/\\") + 1);
    EXPECT_EQ(shown["Type"], workspace->Facts(roads).typeName);
    EXPECT_EQ(shown["Type GUID"], "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}");
    EXPECT_EQ(shown["Module"], module);
    EXPECT_EQ(shown["Node path"], "/二维图层/Roads");
    EXPECT_EQ(shown["URL"], "rpk://_PxWorkSpace/二维图层/Roads");
    EXPECT_EQ(shown["Alias"], "Main roads");
    ASSERT_GE(order.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
              (std::vector<std::string>{"Type", "Type GUID", "Module", "Node path", "URL", "Alias"}));
    for (size_t i = 6; i < order.size(); ++i) EXPECT_EQ(order[i].rfind("Value ", 0), 0u) << order[i];
}

// The program's opener tries its modules once: the report names what
// loaded (the library first) and what was refused, and every workspace it
// opens afterwards gets only the modules that loaded, so a refused one
// fails no opening.
TEST_F(CoreWorkspaceTest, TheOpenerTriesItsModulesOnceAndOpensWithThoseThatLoaded) {
    const std::string wrongVersion = GEO2D_WRONG_VERSION_MODULE;
    CoreWorkspaceOptions options;
    options.modules = {wrongVersion, GEO2D_EXAMPLES_MODULE, GEO2D_EXAMPLES_MODULE};
    CoreWorkspaceOpener opener(options);
    const ModuleReport& report = *opener.Modules();
    EXPECT_TRUE(report.searched);
    EXPECT_TRUE(report.problems.empty());
    ASSERT_EQ(report.loaded.size(), 2u);
    EXPECT_TRUE(report.loaded[0].library);
    ASSERT_EQ(report.loaded[0].types.size(), 1u);
    EXPECT_EQ(report.loaded[0].types[0].guid, GUID_LAYER_ROOT);
    const LoadedModuleFacts& examples = report.loaded[1];
    EXPECT_FALSE(examples.library);
    EXPECT_EQ(examples.apiVersion, 1);
    const std::string path = host::system::AbsolutePath(GEO2D_EXAMPLES_MODULE);
    EXPECT_EQ(path.substr(0, examples.folder.size()), examples.folder);
    EXPECT_EQ(path.substr(examples.folder.size() + 1), examples.file);
    EXPECT_EQ(examples.types.size(), 7u);
    ASSERT_EQ(report.refused.size(), 2u);
    EXPECT_EQ(report.refused[0].name, wrongVersion);
    EXPECT_NE(report.refused[0].reason.find("API version"), std::string::npos) << report.refused[0].reason;
    EXPECT_NE(report.refused[1].reason.find("not loaded twice"), std::string::npos) << report.refused[1].reason;

    for (int open = 0; open < 2; ++open) {
        std::string error;
        workspace.reset();
        workspace = opener.Open(folder.File("w.geo2d"), &error);
        ASSERT_NE(workspace, nullptr) << error;
        Add(workspace->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads" + std::to_string(open));
    }
    EXPECT_EQ(Tree(workspace->Root()), "二维图层[Roads0,Roads1]");
    EXPECT_EQ(opener.Modules(), &report);
}

// A move as the windows ask for it: the object found at its new place by
// the handle Move gives back, greyed under a hidden layer, the refusal's
// reason in the summary with nothing changed, and undo putting it back.
TEST_F(CoreWorkspaceTest, AMovedObjectIsFoundAtItsNewPlace) {
    Open();
    ObjectHandle root = workspace->Root();
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Roads");
    Add(Row(root, "Roads"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
    Add(root, "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Sat");
    workspace->Run(Row(root, "Sat"), "关闭");
    ObjectHandle p1 = Row(Row(root, "Roads"), "p1");

    EXPECT_EQ(workspace->MoveRefusal(p1, p1), "#2 /Roads/p1 is an element; only a layer or the root holds objects");
    ObjectHandle moved = p1;
    const CommandOutcome refused = workspace->Move(Row(root, "Roads"), p1, 0, &moved);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_EQ(moved, nullptr);
    EXPECT_NE(refused.summary.find("is an element"), std::string::npos) << refused.summary;
    EXPECT_EQ(Tree(root), "二维图层[Roads[p1],Sat-]");

    const CommandOutcome done = workspace->Move(p1, Row(root, "Sat"), 0, &moved);
    ASSERT_TRUE(done.succeeded) << done.summary;
    EXPECT_EQ(done.summary, "Moved element p1 into layer Sat");
    EXPECT_EQ(moved, Row(Row(root, "Sat"), "p1"));
    EXPECT_EQ(Tree(root), "二维图层[Roads,Sat-[p1~]]");
    EXPECT_TRUE(workspace->VisibleElements().empty());
    const CommandOutcome reordered = workspace->Move(Row(root, "Sat"), root, 0, &moved);
    ASSERT_TRUE(reordered.succeeded) << reordered.summary;
    EXPECT_EQ(Tree(root), "二维图层[Sat-[p1~],Roads]");
    workspace->Undo();
    workspace->Undo();
    EXPECT_EQ(Tree(root), "二维图层[Roads[p1],Sat-]");
    EXPECT_EQ(workspace->VisibleElements(), (std::vector<std::string>{"p1"}));
}

}  // namespace
}  // namespace geo2d::desktop
