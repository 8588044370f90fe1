// The layer root: its menu, the dispatch of its own commands and the
// hand-over of the others, the whole-tree commands on a tree in the stand-in
// host, and the listener that each root owns alone.
#include "layers/Geo2DLayerRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/MessageKernel.h"
#include "layers/LayerTreeTestHost.h"
#include "layers/RecordingLayer.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "plugin/Geo2DConstants.h"
#include "resources/resource.h"

namespace {

using geo2d::mfc::ScriptedModalAnswerer;
using geo2d_test::LayerTreeTestHost;
using geo2d_test::Recording;
using VESK::CGeo2DLayerRoot;

// Drives the root through registerFunctions and onExecute, then looks at what changed: recorded
// calls, the layer tree, the store's nodes or the answer to a kernel query. Dispatch is checked on
// roots without a tree, whose overrides record the calls; the fixture runs the real operations on
// bound layers. Commands that open a modal dialog or message box block inside onExecute, so the
// answers are scripted before the call. ExposedRoot makes the protected listener pointer readable,
// which lets the ownership test compare listeners by address.
class ExposedRoot : public CGeo2DLayerRoot {
public:
    using CGeo2DLayerRoot::CGeo2DLayerRoot;
    using CGeo2DLayerRoot::m_pMsgObj;
};

TEST(Geo2DLayerRootTest, MenuAppendsSixItemsAfterWhatTheGroupHolds) {
    CGeo2DLayerRoot root("root", GUID_LAYER_ROOT);
    // An item already in the group shows that registering appends and does not clear.
    root.getRootItem()->appendItem(VESK::FUNCTION_ITEM_SEPARATOR, "host separator");
    root.registerFunctions();
    const tree_test::MenuItems expected = {
        {VESK::FUNCTION_ITEM_SEPARATOR, "host separator"},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_RENAME},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_CREATE_DATA_LAYER},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_SHOW_ALL_LAYERS},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_HIDE_ALL_LAYERS},
        {VESK::FUNCTION_ITEM_SEPARATOR, FUNC_SEPARATOR1},
        {VESK::FUNCTION_ITEM_COMMAND, FUNC_DEL_ALL_LAYERS},
    };
    const VESK::FunctionItemGroup& group = *root.getRootItem();
    EXPECT_EQ(tree_test::ItemsOf(group), expected);
    root.registerFunctions();
    // A second registration adds the same six again: 1 + 6 + 6 = 13. Nothing filters duplicates,
    // so a caller that wants one menu must register once.
    EXPECT_EQ(group.getItemCount(), 13u);
}

// One command name and the exact calls it must cause, in order; an empty list means that no
// recorded operation may run.
struct DispatchCase {
    std::string name;
    std::vector<std::string> calls;
};

// The root's four commands, then the layer commands it hands on: each
// reaches the derived type's operation once; the rest reach nothing.
TEST(Geo2DLayerRootTest, OnExecuteReachesTheDerivedTypesOperations) {
    // Names are compared whole: the create command with a trailing space matches no branch here or
    // in the base layer. FUNC_RENAME has its own test below, on a root with a node to rename.
    const DispatchCase cases[] = {
        {FUNC_CREATE_DATA_LAYER, {"AddLayer()"}},
        {FUNC_SHOW_ALL_LAYERS, {"setVisible(true,true)"}},
        {FUNC_HIDE_ALL_LAYERS, {"setVisible(false,true)"}},
        {FUNC_DEL_ALL_LAYERS, {"DelLayer(1)"}},
        {FUNC_LAYER_OPEN, {"setVisible(true,true)"}},
        {FUNC_LAYER_CLOSE, {"setVisible(false,true)"}},
        {FUNC_ADD_LAYER, {"AddLayer()"}},
        {FUNC_DEL_LAYER, {"DelLayer(1)"}},
        {FUNC_ADD_NODE, {"AddElement()"}},
        {FUNC_RELT_DATA, {"ReltLayer()"}},
        {FUNC_DEL_RELT, {"DelRelt()"}},
        {FUNC_SEPARATOR1, {}},
        {FUNC_SEPARATOR2, {}},
        {FUNC_ELM_PROPERTY, {}},
        {FUNC_DEL_NODE, {}},
        {FUNC_CREATE_DATA_LAYER + " ", {}},
        {"", {}},
    };
    ScriptedModalAnswerer answerer;
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE("command: " + c.name);
        // A fresh root for each case starts with an empty call list, so no case sees the calls of
        // the one before.
        Recording<CGeo2DLayerRoot> root("root", GUID_LAYER_ROOT);
        // The 3 and 4 differ from the arguments in the expected calls: DelLayer still gets 1, so
        // its confirm argument does not come from value.
        root.onExecute(c.name, 3, 4);
        EXPECT_EQ(root.calls, c.calls);
    }
    // No answer was scripted, so this also proves that dispatch itself opens no dialog.
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(answerer.Dialogs().empty());
}

class RootTreeTest : public ::testing::Test {
protected:
    // root -> a -> a1, root -> b
    void SetUp() override {
        VESK::ContainerFunction function;
        function.typeName = "测试图层";
        function.typeDescription = "测试用的图层";
        host.layerFactory.setContainerFunction(function);
        // Parents come first: NewLayer binds each layer to a sub-node of its parent's node, which
        // must already be bound.
        root = host.NewRoot("root");
        a = host.NewLayer(root, "a");
        a1 = host.NewLayer(a, "a1");
        b = host.NewLayer(root, "b");
    }

    LayerTreeTestHost host;
    // Borrowed pointers; the host destroys the root in its destructor. After a delete-all, a, a1
    // and b must not be used, so that test reads only the root and node counts.
    CGeo2DLayerRoot* root = nullptr;
    VESK::CGeo2DBaseLayer* a = nullptr;
    VESK::CGeo2DBaseLayer* a1 = nullptr;
    VESK::CGeo2DBaseLayer* b = nullptr;
};

TEST_F(RootTreeTest, HideAndShowAllReachEveryLayerAndItsNode) {
    root->onExecute(FUNC_HIDE_ALL_LAYERS, 0, 0);
    // The cast gives the braced list one element type; without it, the root's pointer type differs
    // from the others and the loop does not compile.
    for (VESK::CGeo2DBaseLayer* layer : {static_cast<VESK::CGeo2DBaseLayer*>(root), a, a1, b}) {
        SCOPED_TRACE(layer->getName());
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(LayerTreeTestHost::State(layer), "unvisible/false");
    }
    // Showing comes after hiding, so these checks see a real change and not the state the layers
    // started with.
    root->onExecute(FUNC_SHOW_ALL_LAYERS, 0, 0);
    for (VESK::CGeo2DBaseLayer* layer : {static_cast<VESK::CGeo2DBaseLayer*>(root), a, a1, b}) {
        SCOPED_TRACE(layer->getName());
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(LayerTreeTestHost::State(layer), "visible/true");
    }
}

TEST_F(RootTreeTest, RenameRenamesTheRootsNode) {
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Clear().Type("图层树").Ok();
    root->onExecute(FUNC_RENAME, 0, 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(LayerTreeTestHost::Alias(*root->getCPxNode()), "图层树");
    // Rename changes the alias of the root's node only; the instance name stays, and so does the
    // alias of child a.
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(LayerTreeTestHost::Alias(*a->getCPxNode()), "a");
}

TEST_F(RootTreeTest, DeleteAllAskedNoChangesNothingAndYesKeepsOnlyTheRoot) {
    {
        // The block ends this answerer before the next one is created for the Yes run.
        ScriptedModalAnswerer answerer;
        answerer.ExpectMessageBox(IDNO).WithText("确实要删除吗？").WithCaption("提示");
        root->onExecute(FUNC_DEL_ALL_LAYERS, 0, 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_EQ(root->getChildCount(), 2u);
        EXPECT_EQ(host.top.GetSubNodeNum(1), 1);
        // The two are a and b; a1 hangs under a and is not counted here.
        EXPECT_EQ(root->getCPxNode()->GetSubNodeNum(1), 2);
    }
    ScriptedModalAnswerer answerer;
    answerer.ExpectMessageBox(IDYES).WithFlags(MB_YESNO | MB_ICONQUESTION);
    root->onExecute(FUNC_DEL_ALL_LAYERS, 0, 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(root->getCPxNode()->GetSubNodeNum(1), 0);
    // The root's own node survives, still bound and still the one sub-node of the top node.
    EXPECT_TRUE(root->getCPxNode()->IsBound());
    EXPECT_EQ(host.top.GetSubNodeNum(1), 1);
}

TEST_F(RootTreeTest, CreateDataLayerAddsALayerUnderTheRoot) {
    {
        ScriptedModalAnswerer answerer;
        // Escape cancels the dialog, so the root keeps its two layers.
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).Escape();
        root->onExecute(FUNC_CREATE_DATA_LAYER, 0, 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_EQ(root->getChildCount(), 2u);
    }
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("roads").Ok();
    root->onExecute(FUNC_CREATE_DATA_LAYER, 0, 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    ASSERT_EQ(root->getChildCount(), 3u);
    // The new layer is appended after a and b, hence index 2. The typed text becomes its display
    // name, and row 0 supplies its type GUID.
    EXPECT_EQ(root->getChild(2)->getDisplayName(), "roads");
    EXPECT_EQ(root->getChild(2)->getGUID(), geo2d_test::GUID_TEST_LAYER);
}

// Answers the visible-elements question through the kernel, as any asker.
long AskVisible(VESK::Element**& found) {
    // Starting at -1 tells an unanswered query from an answer of zero elements. The listener
    // writes through the addresses of count and found, so delivery has to finish before
    // PostMessageA returns.
    long count = -1;
    ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                   MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&found),
                                                   reinterpret_cast<LONG_PTR>(&count));
    return count;
}

// Each root deletes the listener it holds, so a copy or an assigned root
// must hold one of its own; the copy goes on answering after the original
// has gone.
TEST(Geo2DLayerRootTest, CopiedAndAssignedRootsHaveListenersOfTheirOwn) {
    // Declared first and so destroyed last: the workspace and its element manager outlive the
    // copied and assigned roots.
    LayerTreeTestHost host;
    auto* element = new VESK::Element("e", "{ELEMENT}");
    host.elementManager->addElement(element);

    auto original = std::make_unique<ExposedRoot>("root", GUID_LAYER_ROOT);
    ASSERT_NE(original->m_pMsgObj, nullptr);
    ExposedRoot copied(*original);
    ExposedRoot assigned("other", GUID_LAYER_ROOT);
    // Saved before the assignment, so the check below can tell a kept listener from a replaced
    // one.
    CGeo2dBaseMsgObj* assignedOwn = assigned.m_pMsgObj;
    assigned = *original;
    EXPECT_NE(copied.m_pMsgObj, nullptr);
    EXPECT_NE(copied.m_pMsgObj, original->m_pMsgObj);
    EXPECT_EQ(assigned.m_pMsgObj, assignedOwn);
    EXPECT_EQ(assigned.getName(), "root");

    // Deletes the original's listener. Had the copy shared it, the query below would miss it, and
    // the copy's destructor would delete it again.
    original.reset();
    VESK::Element** found = nullptr;
    // Two roots remain, yet the answer is 1: it counts elements, not the listeners that reply.
    EXPECT_EQ(AskVisible(found), 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found[0], element);
}

}  // namespace
