// The base layer: construction and copies, the hooks, the menu, the dispatch
// of every menu command, visibility with its node state, "设为活动" and the
// rename command through the rename dialog.
#include "layers/Geo2DBaseLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/LayerTreeTestHost.h"
#include "layers/RecordingLayer.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "plugin/Geo2DConstants.h"
#include "resources/resource.h"

namespace {

using geo2d::mfc::ScriptedModalAnswerer;
using geo2d_test::LayerTreeTestHost;
using geo2d_test::Recording;
using VESK::CGeo2DBaseLayer;

// Opens the protected members to the tests.
class ExposedLayer : public CGeo2DBaseLayer {
public:
    using CGeo2DBaseLayer::CGeo2DBaseLayer;
    using CGeo2DBaseLayer::m_pElementManager;
    using CGeo2DBaseLayer::m_pLayerManager;
};

// The constructor sets the class name twice and the second call, with the type's GUID, is the one
// that stays. Both manager pointers start null because AddLayer and AddElement look them up on
// first use.
TEST(Geo2DBaseLayerTest, ReportsItsTypeAsClassNameAndStartsUnbound) {
    ExposedLayer layer("roads", "{ROAD-TYPE}");
    EXPECT_EQ(layer.getName(), "roads");
    EXPECT_EQ(layer.getGUID(), "{ROAD-TYPE}");
    EXPECT_EQ(layer.getClassName(), "{ROAD-TYPE}");
    ASSERT_NE(layer.getCPxNode(), nullptr);
    EXPECT_FALSE(layer.getCPxNode()->IsBound());
    EXPECT_EQ(layer.m_pLayerManager, nullptr);
    EXPECT_EQ(layer.m_pElementManager, nullptr);
}

// A copy shares both managers and holds its own handle to the same node.
TEST(Geo2DBaseLayerTest, CopiesShareTheManagersAndTheNode) {
    // The host is declared first so that it is destroyed last, after the layers whose handles
    // point into its store.
    LayerTreeTestHost host;
    ExposedLayer source("roads", geo2d_test::GUID_TEST_LAYER);
    LayerTreeTestHost::Bind(&source, host.top, "roads");
    source.m_pLayerManager = host.layerManager;
    source.m_pElementManager = host.elementManager;

    ExposedLayer copied(source);
    // The target starts with another name and GUID, so the class name checked in the loop can only
    // have come from the assignment.
    ExposedLayer assigned("other", "{OTHER}");
    assigned = source;
    for (ExposedLayer* copy : {&copied, &assigned}) {
        EXPECT_EQ(copy->m_pLayerManager, host.layerManager);
        EXPECT_EQ(copy->m_pElementManager, host.elementManager);
        // getCPxNode returns the address of the layer's own member, so unequal pointers prove
        // separate handles. That both lead to one node is shown next: an alias written through the
        // copy is read back through the source.
        EXPECT_NE(copy->getCPxNode(), source.getCPxNode());
        EXPECT_EQ(copy->getClassName(), geo2d_test::GUID_TEST_LAYER);
        // Each pass writes a different text; with a single text the second pass would succeed on
        // what the first had left.
        copy->getCPxNode()->SetAliasName(copy == &copied ? "through the copy" : "through the assigned");
        EXPECT_EQ(LayerTreeTestHost::Alias(*source.getCPxNode()),
                  copy == &copied ? "through the copy" : "through the assigned");
    }
}

TEST(Geo2DBaseLayerTest, HooksAndNodeBindingSucceedWithoutTouchingTheStore) {
    LayerTreeTestHost host;
    CGeo2DBaseLayer layer("roads", geo2d_test::GUID_TEST_LAYER);
    LayerTreeTestHost::Bind(&layer, host.top, "roads");
    CPxNode& node = *layer.getCPxNode();
    // A writable array, because the overload takes a plain char* and a string literal does not
    // convert to that.
    char data[] = "data";
    EXPECT_EQ(layer.ReltLayer(data), 1);
    EXPECT_EQ(layer.ReltLayer(), 1);
    EXPECT_EQ(layer.BeforeDelRelt(), 1);
    EXPECT_EQ(layer.DelRelt(), 1);
    EXPECT_EQ(layer.BeforeAddLayer(), 1);
    EXPECT_EQ(layer.BeforeDelLayer(), 1);
    EXPECT_EQ(layer.BeforeAddElement(), 1);
    EXPECT_EQ(layer.BeforeDelElement(nullptr), 1);
    EXPECT_TRUE(layer.load(node));
    EXPECT_TRUE(layer.save(node));
    EXPECT_EQ(layer.OnNotifyMessage(MSG_QUERY_VISIBLE_ELEMENTS, 0, 0), 1);
    // Zeros will do here although setContainerNodeInfo sends two pointers with this message: the
    // base handler returns 1 without looking at its arguments.
    EXPECT_EQ(layer.OnNotifyMessage(MSG_CONTAINER_NODE_INFO, 0, 0), 1);
    CString names;
    node.GetValueNames(names);
    EXPECT_EQ(names.GetLength(), 0);
    EXPECT_EQ(LayerTreeTestHost::Alias(node), "roads");

    CPxNode other;
    ASSERT_GT(host.top.CreateSubNode("other", other), 0);
    // The reference node above names the layer's own handle, not a copy, so from this call on it
    // too stands for "other".
    EXPECT_TRUE(layer.setCPxNode(other));
    CString path;
    layer.getCPxNode()->GetPxPath(path);
    EXPECT_STREQ(path, "/other");
}

TEST(Geo2DBaseLayerTest, MenuAppendsTenItemsAfterWhatTheGroupHolds) {
    CGeo2DBaseLayer layer("roads", geo2d_test::GUID_TEST_LAYER);
    // An item is placed in the group beforehand to show that registerFunctions appends and does
    // not empty the group.
    layer.getRootItem()->appendItem(VESK::FUNCTION_ITEM_COMMAND, "host item");
    layer.registerFunctions();
    const tree_test::MenuItems expected = {
        {VESK::FUNCTION_ITEM_COMMAND, "host item"},       {VESK::FUNCTION_ITEM_COMMAND, FUNC_LAYER_OPEN},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_LAYER_CLOSE},  {VESK::FUNCTION_ITEM_COMMAND, FUNC_SET_ACTIVE},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_RELT_DATA},    {VESK::FUNCTION_ITEM_COMMAND, FUNC_DEL_RELT},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_ADD_LAYER},    {VESK::FUNCTION_ITEM_COMMAND, FUNC_ADD_NODE},
        {VESK::FUNCTION_ITEM_SEPARATOR, FUNC_SEPARATOR1}, {VESK::FUNCTION_ITEM_COMMAND, FUNC_RENAME},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_DEL_LAYER},
    };
    const VESK::FunctionItemGroup& group = *layer.getRootItem();
    EXPECT_EQ(tree_test::ItemsOf(group), expected);
    // Registering again adds the ten items a second time: 1 host item + 10 + 10 = 21. A caller
    // that wants a fresh menu has to empty the group itself.
    layer.registerFunctions();
    EXPECT_EQ(group.getItemCount(), 21u);
}

// An empty calls list means that the command must reach none of the recorded operations.
struct DispatchCase {
    std::string name;
    std::vector<std::string> calls;
};

// Each command reaches the derived type's operation, exactly once; a name
// that is no layer command (another letter case, a blank more, another
// object's command, the separator) reaches nothing and opens no dialog.
TEST(Geo2DBaseLayerTest, OnExecuteReachesTheDerivedTypesOperations) {
    // FUNC_SET_ACTIVE is a real command with an empty list: it goes to the container manager
    // instead of a virtual operation, and these layers have no manager. FUNC_RENAME appears only
    // with a leading blank, since the exact caption would open the rename dialog.
    const DispatchCase cases[] = {
        {FUNC_LAYER_OPEN, {"setVisible(true,true)"}},
        {FUNC_LAYER_CLOSE, {"setVisible(false,true)"}},
        {FUNC_ADD_LAYER, {"AddLayer()"}},
        {FUNC_DEL_LAYER, {"DelLayer(1)"}},
        {FUNC_ADD_NODE, {"AddElement()"}},
        {FUNC_RELT_DATA, {"ReltLayer()"}},
        {FUNC_DEL_RELT, {"DelRelt()"}},
        {FUNC_SET_ACTIVE, {}},
        {FUNC_SEPARATOR1, {}},
        {FUNC_SEPARATOR2, {}},
        {FUNC_LAYER_PROPERTY, {}},
        {FUNC_DEL_NODE, {}},
        {FUNC_CREATE_DATA_LAYER, {}},
        {FUNC_SHOW_ALL_LAYERS, {}},
        {FUNC_DEL_ALL_LAYERS, {}},
        {FUNC_LAYER_OPEN + " ", {}},
        {" " + FUNC_RENAME, {}},
        {"", {}},
        {"open", {}},
    };
    // One answerer with nothing scripted spans the whole loop, so the checks after it cover the
    // dialogs and message boxes of every case.
    ScriptedModalAnswerer answerer;
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE("command: " + c.name);
        Recording<CGeo2DBaseLayer> layer("roads", geo2d_test::GUID_TEST_LAYER);
        // The 7 and 9 are arbitrary: onExecute leaves both parameters unnamed and decides by the
        // caption alone.
        layer.onExecute(c.name, 7, 9);
        EXPECT_EQ(layer.calls, c.calls);
    }
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(answerer.Dialogs().empty());
    EXPECT_TRUE(answerer.MessageBoxes().empty());
}

class LayerTreeTest : public ::testing::Test {
protected:
    // root -> a -> a1, root -> b
    void SetUp() override {
        // Parents come before children, because NewLayer needs the parent to exist. The fixture
        // keeps plain pointers and deletes none of them.
        root = host.NewRoot("root");
        a = host.NewLayer(root, "a");
        a1 = host.NewLayer(a, "a1");
        b = host.NewLayer(root, "b");
    }

    LayerTreeTestHost host;
    VESK::CGeo2DLayerRoot* root = nullptr;
    CGeo2DBaseLayer* a = nullptr;
    CGeo2DBaseLayer* a1 = nullptr;
    CGeo2DBaseLayer* b = nullptr;
};

TEST_F(LayerTreeTest, CloseAndOpenWriteTheStateOfTheLayerAndAllBelowIt) {
    // The command passes second as true, so the host carries the change down to a1, whose own
    // setVisible override writes a1's node. The parent and the sibling are outside that path and
    // their nodes stay unwritten.
    a->onExecute(FUNC_LAYER_CLOSE, 0, 0);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(a1->isVisible());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(LayerTreeTestHost::State(a), "unvisible/false");
    EXPECT_EQ(LayerTreeTestHost::State(a1), "unvisible/false");
    EXPECT_EQ(LayerTreeTestHost::State(b), "(none)/(none)");
    EXPECT_EQ(LayerTreeTestHost::State(root), "(none)/(none)");

    a->onExecute(FUNC_LAYER_OPEN, 0, 0);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a1->isVisible());
    EXPECT_EQ(LayerTreeTestHost::State(a), "visible/true");
    EXPECT_EQ(LayerTreeTestHost::State(a1), "visible/true");
    CString names;
    a->getCPxNode()->GetValueNames(names);
    // The names come back as one text with a null after each: 5 + 1 for STATE and 11 + 1 for
    // CheckChange make 18. The length must be given, or the string would end at the first null.
    // Closing and then opening rewrites the same two values and adds no others.
    EXPECT_EQ(names.str(), std::string("STATE\0CheckChange\0", 18));
}

// The host hears of a visibility change only once the node holds the state.
class StateAtNotification : public VESK::TreeObserver {
public:
    // The cast passes over objects that are not layers. The state is read inside the callback,
    // since reading it afterwards could not tell which came first.
    void onVisibilityChanged(VESK::PluginBase* object) override {
        if (auto* layer = dynamic_cast<CGeo2DBaseLayer*>(object)) seen.push_back(LayerTreeTestHost::State(layer));
    }
    std::vector<std::string> seen;
};

TEST_F(LayerTreeTest, TheStoreIsWrittenBeforeTheHostIsTold) {
    StateAtNotification observer;
    host.workspace.addTreeObserver(&observer);
    a->onExecute(FUNC_LAYER_CLOSE, 0, 0);
    // The observer is a local and the workspace belongs to the fixture, which outlives it, so it
    // must be taken off before the test body ends.
    host.workspace.removeTreeObserver(&observer);
    // One entry for a and one for a1. Were the host told before the store was written, the entries
    // would read "(none)/(none)".
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"unvisible/false", "unvisible/false"}));
}

TEST_F(LayerTreeTest, ALayerWithoutAnRpkNodeStillChangesInTheHost) {
    // Only a's URL changes. The cascade follows the container tree and not the nodes, so a1, whose
    // URL is untouched, still gets its state written.
    ASSERT_GT(a->getCPxNode()->SetURL("file://maps/a"), 0);
    a->onExecute(FUNC_LAYER_CLOSE, 0, 0);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(LayerTreeTestHost::State(a), "(none)/(none)");
    EXPECT_EQ(LayerTreeTestHost::State(a1), "unvisible/false");
}

TEST_F(LayerTreeTest, SetActiveMakesTheLayerActiveInItsOwnManager) {
    ASSERT_EQ(a1->m_pContainerManager, host.layerManager);
    a1->onExecute(FUNC_SET_ACTIVE, 0, 0);
    EXPECT_EQ(host.layerManager->getActiveContainer(), a1);
    root->onExecute(FUNC_SET_ACTIVE, 0, 0);
    EXPECT_EQ(host.layerManager->getActiveContainer(), root);

    // A layer the host keeps in no manager has nothing to be active in.
    CGeo2DBaseLayer loose("loose", geo2d_test::GUID_TEST_LAYER);
    // Makes sure that the null check in onExecute is what the next command meets.
    ASSERT_EQ(loose.m_pContainerManager, nullptr);
    loose.onExecute(FUNC_SET_ACTIVE, 0, 0);
    // The root is still active from the step before, so the loose layer's command has left the
    // manager alone.
    EXPECT_EQ(host.layerManager->getActiveContainer(), root);
}

TEST_F(LayerTreeTest, AssociationCommandsOfTheBaseLayerChangeNothing) {
    a->onExecute(FUNC_RELT_DATA, 0, 0);
    a->onExecute(FUNC_DEL_RELT, 0, 0);
    EXPECT_EQ(LayerTreeTestHost::State(a), "(none)/(none)");
    EXPECT_EQ(LayerTreeTestHost::Alias(*a->getCPxNode()), "a");
    EXPECT_TRUE(a->isVisible());
    // The two are a and b; a1 is a child of a and is not counted here.
    EXPECT_EQ(root->getChildCount(), 2u);
}

struct RenameCase {
    const char* what;
    std::vector<geo2d::mfc::DialogAction> actions;
    std::string alias;  // the node's alias afterwards
    INT_PTR result;
};

// The dialog opens with the node's alias; only OK with a non-empty text
// changes it, and the alias read is written back in every other case, even
// when the store changed while the dialog was open. The container's name and
// display name stay as they were.
TEST_F(LayerTreeTest, RenameChangesOnlyTheNodesAlias) {
    using geo2d::mfc::DialogAction;
    const RenameCase cases[] = {
        {"OK with a new name", {DialogAction::Clear(), DialogAction::Type("河流"), DialogAction::Ok()}, "河流", IDOK},
        {"OK at once", {DialogAction::Ok()}, "a", IDOK},
        {"OK with the box emptied", {DialogAction::Clear(), DialogAction::Ok()}, "a", IDOK},
        {"Enter with blanks around the name",
         {DialogAction::Clear(), DialogAction::Type("  new name  "), DialogAction::Enter()}, "  new name  ", IDOK},
        {"Esc after typing", {DialogAction::Type("xyz"), DialogAction::Escape()}, "a", IDCANCEL},
        {"close box after typing", {DialogAction::Clear(), DialogAction::Type("xyz"), DialogAction::CloseBox()},
         "a", IDCANCEL},
    };
    // Given a text different from the name "a", so that a rename touching either the name or the
    // display name would show.
    a->setDisplayName("A layer");
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the alias back for each case, since an earlier one may have left "河流" or the name
        // with blanks.
        a->getCPxNode()->SetAliasName("a");
        ScriptedModalAnswerer answerer;
        auto& script = answerer.ExpectDialog(IDD_CHANGENAME_DIALOG);
        std::string shown;
        // The callback runs while onExecute has the dialog open, so shown must outlive that call.
        // If the edit box is not found, shown stays empty and the comparison with "a" fails.
        script.Inspect([&](const geo2d::mfc::DialogView& view) {
            if (const auto* edit = view.Find(IDC_EDIT_NEW_NAME)) shown = edit->text;
            // This makes the write-back visible. With Esc the alias goes from "a" to "changed
            // meanwhile" and back to "a"; code that wrote nothing on cancel would leave the middle
            // text.
            a->getCPxNode()->SetAliasName("changed meanwhile");
        });
        for (const auto& action : c.actions) script.Then(action);

        a->onExecute(FUNC_RENAME, 0, 0);

        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        ASSERT_EQ(answerer.Dialogs().size(), 1u);
        EXPECT_EQ(answerer.Dialogs()[0].result, c.result);
        EXPECT_EQ(shown, "a");
        EXPECT_EQ(LayerTreeTestHost::Alias(*a->getCPxNode()), c.alias);
        EXPECT_EQ(a->getName(), "a");
        EXPECT_EQ(a->getDisplayName(), "A layer");
    }
}

TEST(Geo2DBaseLayerTest, RenameOfAnUnboundLayerShowsAnEmptyName) {
    CGeo2DBaseLayer layer("loose", geo2d_test::GUID_TEST_LAYER);
    ScriptedModalAnswerer answerer;
    // A starting text other than the expected empty one, so the check below also proves that the
    // dialog opened and its edit box was read.
    std::string shown = "(not shown)";
    answerer.ExpectDialog(IDD_CHANGENAME_DIALOG)
        .Inspect([&](const geo2d::mfc::DialogView& view) {
            if (const auto* edit = view.Find(IDC_EDIT_NEW_NAME)) shown = edit->text;
        })
        .Type("name")
        .Ok();
    layer.onExecute(FUNC_RENAME, 0, 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(shown, "");
    // OK with a typed name neither binds the layer to a node nor falls back to changing the
    // container's name.
    EXPECT_FALSE(layer.getCPxNode()->IsBound());
    EXPECT_EQ(layer.getName(), "loose");
}

}  // namespace
