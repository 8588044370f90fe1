// Adding and deleting child layers and elements: what is announced and
// when, what the host is asked to create, the managers looked up once, the
// confirmation before any change, the store before the tree, and every
// missing piece of the host ending the command with 0 and nothing shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layers/TreeGrowthTestHost.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "resources/resource.h"

namespace {

using geo2d::mfc::ScriptedModalAnswerer;
using growth_test::TreeGrowthTestHost;

// Tells, for each layer the host is about to take out, whether its node was
// still in the store at that moment.
class RemovalWatcher : public VESK::TreeObserver {
public:
    void onChildRemoving(VESK::Container*, VESK::Container* child) override {
        auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(child);
        CString path;
        const bool there = layer != nullptr && layer->getCPxNode()->GetPxPath(path) > 0;
        seen.push_back(child->getName() + (there ? ":node there" : ":node gone"));
    }
    std::vector<std::string> seen;
};

class LayerChildrenTest : public ::testing::Test {
protected:
    LayerChildrenTest() { host.workspace.addTreeObserver(&removals); }
    ~LayerChildrenTest() override { host.workspace.removeTreeObserver(&removals); }

    // The tree under the root as "display(name)[children]{elements}".
    static std::string Tree(VESK::Container* container) { return tree_test::DrawTree(container); }

    void ExpectDeleteQuestion(ScriptedModalAnswerer& answerer, int answer) {
        answerer.ExpectMessageBox(answer)
            .WithText(growth_test::DELETE_QUESTION)
            .WithCaption(growth_test::DELETE_CAPTION)
            .WithFlags(growth_test::DELETE_FLAGS);
    }

    TreeGrowthTestHost host;
    RemovalWatcher removals;
};

// ---------------------------------------------------------------- adding layers

TEST_F(LayerChildrenTest, AddLayerAnnouncesThenCreatesTheChosenType) {
    VESK::CGeo2DBaseLayer* layer = host.NewLayer(host.root, "roads");
    host.recorder.onDelivery = [&] { return Tree(host.root); };
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("abc").Ok();

    EXPECT_EQ(layer->AddLayer(), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    ASSERT_EQ(host.recorder.announcements.size(), 1u);
    const growth_test::Announcement& seen = host.recorder.announcements[0];
    EXPECT_EQ(seen.path, TreeGrowthTestHost::Path(*layer->getCPxNode()));
    EXPECT_EQ(seen.name, "abc");
    // Announced before the child existed.
    EXPECT_EQ(seen.treeAtDelivery, "(root)[(roads)]");
    // The manager held the root and "roads": the object name ends in 2.
    EXPECT_EQ(Tree(host.root), "(root)[(roads)[abc(abc2)]]");
    VESK::Container* child = layer->getChild(0);
    EXPECT_EQ(child->getGUID(), growth_test::GUID_CHILD_LAYER);
    // The library binds no node to the child: that is the host's part.
    EXPECT_FALSE(static_cast<VESK::CGeo2DBaseLayer*>(child)->getCPxNode()->IsBound());
}

TEST_F(LayerChildrenTest, AddLayerAsksForTheLayerManagerOnce) {
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).Cancel();
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("a").Ok();
    EXPECT_EQ(host.root->AddLayer(), 0);
    EXPECT_EQ(host.root->AddLayer(), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(host.workspace.layerManagerAsks, 1);
    // The cancelled dialog announced and created nothing.
    EXPECT_EQ(host.recorder.announcements.size(), 1u);
    EXPECT_EQ(Tree(host.root), "(root)[a(a1)]");
}

// Each of these leaves the host unable to give what AddLayer needs: no
// dialog is shown, nothing is announced, 0.
TEST(LayerChildrenMissingTest, AddLayerWithoutWhatItNeedsShowsNothing) {
    struct Case {
        const char* what;
        std::function<VESK::CGeo2DBaseLayer*(TreeGrowthTestHost&)> arrange;
    };
    const Case cases[] = {
        {"no factory under the layer's GUID",
         [](TreeGrowthTestHost& host) {
             VESK::CGeo2DBaseLayer* layer = host.NewLayer(host.root, "roads");
             host.containers.unregisterFactory(growth_test::GUID_CHILD_LAYER);
             return layer;
         }},
        {"a factory without a child filter",
         [](TreeGrowthTestHost& host) {
             host.rootFactory.setContainerChildSupportFilter(nullptr);
             return host.root;
         }},
        {"no 2D layer manager",
         [](TreeGrowthTestHost& host) {
             host.workspace.destroyContainerManager(NAME_2D_LAYER_MANAGER);
             return host.root;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeGrowthTestHost host;
        VESK::CGeo2DBaseLayer* layer = c.arrange(host);
        ASSERT_NE(layer, nullptr);
        const size_t children = layer->getChildCount();
        ScriptedModalAnswerer answerer;
        EXPECT_EQ(layer->AddLayer(), 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(answerer.Dialogs().empty());
        EXPECT_TRUE(host.recorder.announcements.empty());
        EXPECT_EQ(layer->getChildCount(), children);
    }
}

// The announcement has gone out when the host then creates nothing.
TEST_F(LayerChildrenTest, AddLayerOfATypeTheHostCannotMakeReturnsZero) {
    host.containers.unregisterFactory(growth_test::GUID_CHILD_LAYER);
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("abc").Ok();
    EXPECT_EQ(host.root->AddLayer(), 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(host.recorder.announcements.size(), 1u);
    EXPECT_EQ(host.root->getChildCount(), 0u);
}

// ---------------------------------------------------------------- deleting layers

TEST_F(LayerChildrenTest, DelLayerAnsweredNoChangesNothing) {
    VESK::CGeo2DBaseLayer* layer = host.NewLayer(host.root, "roads");
    const std::string path = TreeGrowthTestHost::Path(*layer->getCPxNode());
    VESK::CGeo2DBaseLayer* targets[] = {layer, host.root};
    for (VESK::CGeo2DBaseLayer* target : targets) {
        ScriptedModalAnswerer answerer;
        ExpectDeleteQuestion(answerer, IDNO);
        EXPECT_EQ(target->DelLayer(1), 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(TreeGrowthTestHost::Exists(path));
        EXPECT_EQ(Tree(host.root), "(root)[(roads)]");
    }
}

// The layer's node (with its whole subtree) leaves the store, then the host
// takes the layer out and destroys it at once.
TEST_F(LayerChildrenTest, DelLayerRemovesTheNodeThenTheLayer) {
    VESK::CGeo2DBaseLayer* roads = host.NewLayer(host.root, "roads");
    VESK::CGeo2DBaseLayer* minor = host.NewLayer(roads, "minor");
    host.NewLayer(host.root, "rivers");
    const std::string roadsPath = TreeGrowthTestHost::Path(*roads->getCPxNode());
    const std::string minorPath = TreeGrowthTestHost::Path(*minor->getCPxNode());
    ScriptedModalAnswerer answerer;
    ExpectDeleteQuestion(answerer, IDYES);

    EXPECT_EQ(roads->DelLayer(1), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_FALSE(TreeGrowthTestHost::Exists(roadsPath));
    EXPECT_FALSE(TreeGrowthTestHost::Exists(minorPath));
    EXPECT_EQ(Tree(host.root), "(root)[(rivers)]");
    EXPECT_EQ(host.layerFactory.destroyed, 2);
    EXPECT_EQ(removals.seen, (std::vector<std::string>{"roads:node gone", "minor:node gone"}));
}

// On the root the "rpk" sub-nodes of its node go, a sub-node with a URL of
// another kind stays, and so do the root and its own node.
TEST_F(LayerChildrenTest, DelLayerOnTheRootRemovesAllLayersAndKeepsTheRoot) {
    host.NewLayer(host.root, "roads");
    host.NewLayer(host.root, "rivers");
    CPxNode foreign;
    ASSERT_GT(host.root->getCPxNode()->CreateSubNode("foreign", foreign), 0);
    foreign.SetURL("file://elsewhere/x");
    const std::string foreignPath = TreeGrowthTestHost::Path(foreign);
    const std::string rootPath = TreeGrowthTestHost::Path(*host.root->getCPxNode());
    ScriptedModalAnswerer answerer;
    ExpectDeleteQuestion(answerer, IDYES);

    EXPECT_EQ(host.root->DelLayer(1), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(host.root->getCPxNode()->GetSubNodeNum(1), 1);
    EXPECT_TRUE(TreeGrowthTestHost::Exists(foreignPath));
    EXPECT_TRUE(TreeGrowthTestHost::Exists(rootPath));
    EXPECT_EQ(Tree(host.root), "(root)");
    EXPECT_EQ(host.layerFactory.destroyed, 2);
    EXPECT_EQ(removals.seen, (std::vector<std::string>{"rivers:node gone", "roads:node gone"}));
}

TEST_F(LayerChildrenTest, DelLayerOfALayerWithoutParentRemovesNothing) {
    VESK::CGeo2DBaseLayer loose("loose", growth_test::GUID_CHILD_LAYER);
    TreeGrowthTestHost::Bind(&loose, host.top, "loose");
    const std::string path = TreeGrowthTestHost::Path(*loose.getCPxNode());
    ScriptedModalAnswerer answerer;
    ExpectDeleteQuestion(answerer, IDYES);
    EXPECT_EQ(loose.DelLayer(1), 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(TreeGrowthTestHost::Exists(path));
}

// 0 deletes without asking, as an element's deletion does; an unbound layer
// leaves the store alone.
TEST_F(LayerChildrenTest, DelLayerWithoutConfirmationAsksNothing) {
    host.NewLayer(host.root, "roads");
    auto* unbound = static_cast<VESK::CGeo2DBaseLayer*>(host.root->createChild("unbound", growth_test::GUID_CHILD_LAYER));
    ASSERT_NE(unbound, nullptr);
    const long topNodes = host.top.GetSubNodeNum(1);
    ScriptedModalAnswerer answerer;
    EXPECT_EQ(unbound->DelLayer(0), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_EQ(host.top.GetSubNodeNum(1), topNodes);
    EXPECT_EQ(host.root->getCPxNode()->GetSubNodeNum(1), 1);
    EXPECT_EQ(Tree(host.root), "(root)[(roads)]");
}

// ---------------------------------------------------------------- adding elements

TEST_F(LayerChildrenTest, AddElementAnnouncesThenCreatesAndAttaches) {
    VESK::CGeo2DBaseLayer* layer = host.NewLayer(host.root, "roads");
    host.NewElement(layer, "old");
    host.recorder.onDelivery = [&] { return Tree(host.root); };
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(0).Type("pt").Ok();

    EXPECT_EQ(layer->AddElement(), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    ASSERT_EQ(host.recorder.announcements.size(), 1u);
    EXPECT_EQ(host.recorder.announcements[0].path, TreeGrowthTestHost::Path(*layer->getCPxNode()));
    EXPECT_EQ(host.recorder.announcements[0].name, "pt");
    EXPECT_EQ(host.recorder.announcements[0].treeAtDelivery, "(root)[(roads){(old)}]");
    // One element was held: the object name ends in 1.
    EXPECT_EQ(Tree(host.root), "(root)[(roads){(old),pt(pt1)}]");
    EXPECT_EQ(layer->getElement(1)->getGUID(), growth_test::GUID_CHILD_ELEMENT);
    // Both managers once, and the default element manager once more before
    // the element is created.
    EXPECT_EQ(host.workspace.layerManagerAsks, 1);
    EXPECT_EQ(host.workspace.elementManagerAsks, 2);
}

TEST_F(LayerChildrenTest, AddElementCancelledAnnouncesNothing) {
    ScriptedModalAnswerer answerer;
    answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).Type("pt").ClickRow(0).Escape();
    EXPECT_EQ(host.root->AddElement(), 0);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_TRUE(host.recorder.announcements.empty());
    EXPECT_EQ(host.elementManager->getElementCount(), 0);
}

// Missing pieces before the dialog: no dialog, nothing announced, 0.
TEST(LayerChildrenMissingTest, AddElementWithoutWhatItNeedsShowsNothing) {
    struct Case {
        const char* what;
        std::function<void(TreeGrowthTestHost&)> arrange;
        int elementManagerAsks;
    };
    const Case cases[] = {
        {"no element filter", [](TreeGrowthTestHost& host) { host.rootFactory.setElementSupportFilter(nullptr); }, 1},
        {"no factory under the root's GUID",
         [](TreeGrowthTestHost& host) { host.containers.unregisterFactory(GUID_LAYER_ROOT); }, 1},
        {"no default element manager",
         [](TreeGrowthTestHost& host) { host.workspace.destroyDefaultElementManager(); }, 1},
        {"no 2D layer manager, though an element manager exists",
         [](TreeGrowthTestHost& host) { host.workspace.destroyContainerManager(NAME_2D_LAYER_MANAGER); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeGrowthTestHost host;
        c.arrange(host);
        ScriptedModalAnswerer answerer;
        EXPECT_EQ(host.root->AddElement(), 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_TRUE(answerer.Dialogs().empty());
        EXPECT_TRUE(host.recorder.announcements.empty());
        EXPECT_EQ(host.workspace.layerManagerAsks, 1);
        EXPECT_EQ(host.workspace.elementManagerAsks, c.elementManagerAsks);
    }
}

// After the dialog: the announcement has gone out, but the element manager
// has gone or makes nothing; no element, 0.
TEST(LayerChildrenMissingTest, AddElementThatTheHostCannotMakeReturnsZero) {
    struct Case {
        const char* what;
        std::function<void(TreeGrowthTestHost&)> arrange;
    };
    const Case cases[] = {
        {"the default element manager gone before creating",
         [](TreeGrowthTestHost& host) { host.workspace.loseElementManagerOnAsk = 2; }},
        {"a type no factory makes",
         [](TreeGrowthTestHost& host) { host.elements.unregisterFactory(growth_test::GUID_CHILD_ELEMENT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeGrowthTestHost host;
        c.arrange(host);
        ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(0).Type("pt").Ok();
        EXPECT_EQ(host.root->AddElement(), 0);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_EQ(host.recorder.announcements.size(), 1u);
        EXPECT_EQ(host.root->getElementCount(), 0u);
        EXPECT_EQ(host.elementManager->getElementCount(), 0);
    }
}

// ---------------------------------------------------------------- deleting elements

TEST_F(LayerChildrenTest, DelElementHandsTheDeletionToTheElement) {
    VESK::CGeo2DBaseLayer* roads = host.NewLayer(host.root, "roads");
    VESK::CGeo2DBaseLayer* rivers = host.NewLayer(host.root, "rivers");
    VESK::CGeo2DBaseElement* kept = host.NewElement(roads, "kept");
    VESK::CGeo2DBaseElement* asked = host.NewElement(roads, "asked");
    VESK::CGeo2DBaseElement* elsewhere = host.NewElement(rivers, "elsewhere");
    const std::string keptPath = TreeGrowthTestHost::Path(*kept->getCPxNode());
    const std::string askedPath = TreeGrowthTestHost::Path(*asked->getCPxNode());
    const std::string elsewherePath = TreeGrowthTestHost::Path(*elsewhere->getCPxNode());

    ScriptedModalAnswerer answerer;
    ExpectDeleteQuestion(answerer, IDNO);
    ExpectDeleteQuestion(answerer, IDYES);
    EXPECT_EQ(roads->DelElement(nullptr, 1), 0);
    EXPECT_EQ(roads->DelElement(kept, 1), 0);
    EXPECT_EQ(roads->DelElement(asked, 1), 1);
    // Asked of one layer, the element still leaves its own.
    EXPECT_EQ(roads->DelElement(elsewhere, 0), 1);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

    EXPECT_TRUE(TreeGrowthTestHost::Exists(keptPath));
    EXPECT_FALSE(TreeGrowthTestHost::Exists(askedPath));
    EXPECT_FALSE(TreeGrowthTestHost::Exists(elsewherePath));
    EXPECT_EQ(Tree(host.root), "(root)[(roads){(kept)},(rivers)]");
    EXPECT_EQ(host.elementFactory.destroyed, 2);
}

}  // namespace
