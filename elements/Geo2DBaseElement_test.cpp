// The base element: construction and copies, its seven-item menu, the
// commands it carries out and the texts it ignores, visibility written to
// the store before the host, rename through the node's alias, and deletion
// with the store first and nothing touched after the host destroyed it.
#include "elements/Geo2DBaseElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/TreeGrowthTestHost.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "resources/resource.h"

namespace {

using geo2d::mfc::ScriptedModalAnswerer;
using growth_test::TreeGrowthTestHost;

// Flattens the root group into "kind:name;" entries, so one string comparison covers kind,
// caption, order and number of items; the separator, for example, comes out as "2:分隔符1;".
std::string Menu(VESK::FunctionItemManager& object) {
    std::string out;
    VESK::FunctionItemGroup* group = object.getRootItem();
    for (size_t i = 0; i < group->getItemCount(); ++i)
        out += std::to_string(group->getItem(i).getKind()) + ":" + group->getItem(i).getName() + ";";
    return out;
}

// Records what the host is told, with the element's node state at that moment.
class Watcher : public VESK::TreeObserver {
public:
    explicit Watcher(VESK::CGeo2DBaseElement* watched, const std::string& path) : m_watched(watched), m_path(path) {}
    // STATE is read inside the callback, so the entry shows what the store held when the host was
    // told. Had setVisible called the host first, the first close would record "visible:(none)"
    // instead of "visible:unvisible".
    void onVisibilityChanged(VESK::PluginBase* object) override {
        if (object == m_watched) seen.push_back("visible:" + TreeGrowthTestHost::Value(*m_watched->getCPxNode(), "STATE"));
    }
    // Looks the node up by the saved path, because by this point a deletion has already taken it
    // out of the store.
    void onElementDetaching(VESK::Container*, VESK::Element* element) override {
        if (element == m_watched)
            seen.push_back(std::string("detaching:node ") + (TreeGrowthTestHost::Exists(m_path) ? "there" : "gone"));
    }
    std::vector<std::string> seen;

private:
    // Borrowed. Once a test deletes the element this pointer dangles, so the callbacks compare it
    // first and follow it only when the host names that same object.
    VESK::CGeo2DBaseElement* m_watched;
    std::string m_path;
};

// Each test starts with one bound element "pt" in the layer "roads", and with a watcher already
// listening.
class BaseElementTest : public ::testing::Test {
protected:
    BaseElementTest()
        : layer(host.NewLayer(host.root, "roads")),
          element(host.NewElement(layer, "pt")),
          path(TreeGrowthTestHost::Path(*element->getCPxNode())),
          watcher(element, path) {
        host.workspace.addTreeObserver(&watcher);
    }
    // This body runs before the members are destroyed, so the host never holds a pointer to a dead
    // watcher while it tears itself down.
    ~BaseElementTest() override { host.workspace.removeTreeObserver(&watcher); }

    // Members are initialised in this order and each needs the earlier ones: the layer needs the
    // host, the element its layer, the path the element's node, and the watcher both element and
    // path. Do not reorder them.
    TreeGrowthTestHost host;
    VESK::CGeo2DBaseLayer* layer;
    VESK::CGeo2DBaseElement* element;
    // Taken while the node exists, so that the delete tests can still ask the store about it after
    // the element is gone.
    std::string path;
    Watcher watcher;
};

// The constructor sets the class name twice, first to the base type and then to the guid passed
// in, so the second is the one reported.
TEST(BaseElementObjectTest, StartsUnboundWithItsTypeAsClassName) {
    VESK::CGeo2DBaseElement element("pt", "{7E57B0B0-0000-4000-8000-00000000E1E1}");
    EXPECT_EQ(element.getClassName(), "{7E57B0B0-0000-4000-8000-00000000E1E1}");
    EXPECT_EQ(element.getGUID(), "{7E57B0B0-0000-4000-8000-00000000E1E1}");
    EXPECT_EQ(element.getName(), "pt");
    ASSERT_NE(element.getCPxNode(), nullptr);
    EXPECT_EQ(element.getCPxNode(), element.getCPxNode());
    EXPECT_FALSE(element.getCPxNode()->IsBound());
    CPxNode node;
    char data[] = "data";
    EXPECT_EQ(element.ReltElement(data), 1);
    EXPECT_EQ(element.ReltElement(), 1);
    EXPECT_EQ(element.BeforeDelRelt(), 1);
    EXPECT_EQ(element.DelRelt(), 1);
    EXPECT_EQ(element.DispElement(nullptr), 1);
    EXPECT_TRUE(element.load(node));
    EXPECT_TRUE(element.save(node));
    EXPECT_EQ(element.OnNotifyMessage(MSG_CONTAINER_NODE_INFO, 0, 0), 1);
    // load and save were given a node and still left the handle unbound; binding is the job of
    // setCPxNode.
    EXPECT_FALSE(element.getCPxNode()->IsBound());
}

// Copying duplicates the handle, not the node. Assignment also replaces the name and class name,
// so "other" and "{X}" are gone afterwards.
TEST_F(BaseElementTest, CopiesHoldAHandleToTheSameNode) {
    VESK::CGeo2DBaseElement copy(*element);
    EXPECT_EQ(TreeGrowthTestHost::Path(*copy.getCPxNode()), path);
    EXPECT_EQ(copy.getClassName(), growth_test::GUID_CHILD_ELEMENT);
    VESK::CGeo2DBaseElement assigned("other", "{X}");
    assigned = *element;
    EXPECT_EQ(TreeGrowthTestHost::Path(*assigned.getCPxNode()), path);
    EXPECT_EQ(assigned.getName(), "pt");
    EXPECT_EQ(assigned.getClassName(), growth_test::GUID_CHILD_ELEMENT);
    // Neither copy touched the store or the tree.
    EXPECT_EQ(TreeGrowthTestHost::Alias(*element->getCPxNode()), "pt");
    // A copy has no place in the layer, which still counts the original alone.
    EXPECT_EQ(layer->getElementCount(), 1u);
}

// Whatever the group held before, the menu is the same seven items.
TEST_F(BaseElementTest, MenuIsSevenItemsEveryTime) {
    const std::string expected = "0:打开;0:关闭;0:关联数据;0:删除关联;0:重命名;2:分隔符1;0:删除节点;";
    // An item put in beforehand shows that registerFunctions empties the group; the second call
    // below would give fourteen items if it merely appended.
    element->getRootItem()->appendItem(VESK::FUNCTION_ITEM_COMMAND, "stale");
    element->registerFunctions();
    EXPECT_EQ(Menu(*element), expected);
    element->registerFunctions();
    EXPECT_EQ(Menu(*element), expected);
}

// Texts that are not the element's commands: nothing shown, nothing written.
TEST_F(BaseElementTest, IgnoresTextsThatAreNotItsCommands) {
    // "打开 " and "删除节点\n" differ from real commands by one trailing character, which the exact
    // match must reject. "分隔符1" is in the menu, yet onExecute has no branch for it.
    const char* texts[] = {"分隔符1", "", "打开 ", "属性", "删除图层", "添加节点", "分隔符2", "删除节点\n"};
    ScriptedModalAnswerer answerer;
    for (const char* text : texts) element->onExecute(text, 0, 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_TRUE(answerer.Dialogs().empty());
    EXPECT_TRUE(element->isVisible());
    // "(none)" stands for a value that is absent from the node, so nothing was written.
    EXPECT_EQ(TreeGrowthTestHost::Value(*element->getCPxNode(), "STATE"), "(none)");
    EXPECT_EQ(layer->getElementCount(), 1u);
}

// The store is written before the host is told.
TEST_F(BaseElementTest, OpenAndCloseWriteTheNodeStateFirst) {
    // The element starts visible, so closing comes first and both calls are real changes.
    element->onExecute("关闭", 0, 0);
    EXPECT_FALSE(element->isVisible());
    EXPECT_EQ(TreeGrowthTestHost::Value(*element->getCPxNode(), "CheckChange"), "false");
    element->onExecute("打开", 0, 0);
    EXPECT_TRUE(element->isVisible());
    EXPECT_EQ(TreeGrowthTestHost::Value(*element->getCPxNode(), "STATE"), "visible");
    EXPECT_EQ(TreeGrowthTestHost::Value(*element->getCPxNode(), "CheckChange"), "true");
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"visible:unvisible", "visible:visible"}));
}

TEST_F(BaseElementTest, VisibilityOfANodeWithoutAnRpkUrlStaysInTheHost) {
    // With no "rpk" URL the store write is skipped, while Element::setVisible still runs.
    element->getCPxNode()->SetURL("file://elsewhere/pt");
    element->setVisible(false);
    EXPECT_FALSE(element->isVisible());
    EXPECT_EQ(TreeGrowthTestHost::Value(*element->getCPxNode(), "STATE"), "(none)");
    EXPECT_EQ(TreeGrowthTestHost::Value(*element->getCPxNode(), "CheckChange"), "(none)");
}

// Only the alias changes; a cancel or an emptied name writes the old one back.
TEST_F(BaseElementTest, RenameChangesOnlyTheNodesAlias) {
    struct Case {
        const char* what;
        std::vector<geo2d::mfc::DialogAction> actions;
        std::string alias;
    };
    using geo2d::mfc::DialogAction;
    const Case cases[] = {
        {"Esc after typing", {DialogAction::Clear(), DialogAction::Type("new"), DialogAction::Escape()}, "pt"},
        {"OK with the name emptied", {DialogAction::Clear(), DialogAction::Ok()}, "pt"},
        {"OK with a new name", {DialogAction::Clear(), DialogAction::Type(" 新点 "), DialogAction::Ok()}, " 新点 "},
    };
    // Differs from the alias, so a rename that reached the host's display name would show.
    element->setDisplayName("shown");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the old alias back so that no case depends on the one before it.
        element->getCPxNode()->SetAliasName("pt");
        ScriptedModalAnswerer answerer;
        geo2d::mfc::DialogView opened;
        // The view is captured before the scripted actions: its edit box still reads "pt" although
        // each case begins by clearing it.
        auto& script = answerer.ExpectDialog(IDD_CHANGENAME_DIALOG).Capture(&opened);
        for (const DialogAction& action : c.actions) script.Then(action);
        element->onExecute("重命名", 0, 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        const geo2d::mfc::ControlView* edit = opened.Find(IDC_EDIT_NEW_NAME);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text, "pt");
        // The name is stored untrimmed: " 新点 " keeps both spaces.
        EXPECT_EQ(TreeGrowthTestHost::Alias(*element->getCPxNode()), c.alias);
        EXPECT_EQ(element->getDisplayName(), "shown");
        EXPECT_EQ(element->getName(), "pt");
    }
}

TEST_F(BaseElementTest, DeleteAnsweredNoChangesNothing) {
    ScriptedModalAnswerer answerer;
    answerer.ExpectMessageBox(IDNO)
        .WithText(growth_test::DELETE_QUESTION)
        .WithCaption(growth_test::DELETE_CAPTION)
        .WithFlags(growth_test::DELETE_FLAGS);
    // Called directly because onExecute discards the result. Any answer other than IDYES returns 0
    // before the parent is even looked up.
    EXPECT_EQ(element->DelteElement(1), 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(TreeGrowthTestHost::Exists(path));
    EXPECT_EQ(layer->getElementCount(), 1u);
}

// "删除节点" asks; the node leaves the store before the host is told of the
// detachment, and the host destroys the element at once.
TEST_F(BaseElementTest, DeleteNodeRemovesTheNodeThenDetaches) {
    ScriptedModalAnswerer answerer;
    answerer.ExpectMessageBox(IDYES)
        .WithText(growth_test::DELETE_QUESTION)
        .WithCaption(growth_test::DELETE_CAPTION)
        .WithFlags(growth_test::DELETE_FLAGS);
    // Runs DelteElement(1): question, node removal, then detachObject(this, true), which destroys
    // the element. The checks below therefore use the path, the layer and the host, not the
    // element.
    element->onExecute("删除节点", 0, 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_FALSE(TreeGrowthTestHost::Exists(path));
    EXPECT_EQ(layer->getElementCount(), 0u);
    EXPECT_EQ(host.elementFactory.destroyed, 1);
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"detaching:node gone"}));
}

TEST_F(BaseElementTest, DeleteWithoutConfirmationAsksNothing) {
    ScriptedModalAnswerer answerer;
    // With confirm 0 the condition stops at its first half, so MessageBoxA is not called.
    EXPECT_EQ(element->DelteElement(0), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_FALSE(TreeGrowthTestHost::Exists(path));
    EXPECT_EQ(host.elementFactory.destroyed, 1);
}

// Without a parent there is nothing to detach from: 0, and the store keeps
// the node, whether the user was asked or not.
TEST_F(BaseElementTest, DeleteOfADetachedElementLeavesTheStoreAlone) {
    // Passing false detaches without destroying, so the element can still be used below.
    layer->detachObject(element, false);
    watcher.seen.clear();
    for (int confirm : {0, 1}) {
        ScriptedModalAnswerer answerer;
        // The question comes before the parent check, so confirm 1 needs a scripted Yes even
        // though the result is still 0.
        if (confirm) answerer.ExpectMessageBox(IDYES).WithText(growth_test::DELETE_QUESTION);
        EXPECT_EQ(element->DelteElement(confirm), 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(TreeGrowthTestHost::Exists(path));
    }
    EXPECT_EQ(host.elementFactory.destroyed, 0);
}

// An element that was never bound has no node: the store keeps every node.
TEST_F(BaseElementTest, DeleteOfAnUnboundElementLeavesTheStoreAlone) {
    // Created but never given a node, so its path is empty and DelteElement skips the store
    // removal, which would otherwise name the top node.
    auto* unbound =
        static_cast<VESK::CGeo2DBaseElement*>(host.elementManager->createElement("loose", growth_test::GUID_CHILD_ELEMENT));
    ASSERT_NE(unbound, nullptr);
    layer->attachObject(unbound);
    const long nodes = layer->getCPxNode()->GetSubNodeNum(1);
    // Returns 1 because the detachment took place, even though no node was removed.
    EXPECT_EQ(unbound->DelteElement(0), 1);
    EXPECT_EQ(layer->getCPxNode()->GetSubNodeNum(1), nodes);
    EXPECT_TRUE(TreeGrowthTestHost::Exists(path));
    EXPECT_EQ(layer->getElementCount(), 1u);
}

}  // namespace
