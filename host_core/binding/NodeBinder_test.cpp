// The host's node binder: a layer's announcement followed by the child it
// announced gives the child a node under the announcing layer's node, named
// and aliased as announced; anything else leaves objects as they are.
#include "NodeBinder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layers/TreeGrowthTestHost.h"
#include "platform/nodestore/MemoryNodeStore.h"

namespace {

using growth_test::TreeGrowthTestHost;

// Drives a NodeBinder as a listener on the message system: a test lets a layer announce a name,
// then creates or attaches a child, and compares the child's node path and alias with the
// announcement. The order of those two steps matters, because an announcement serves only the next
// change and several cases depend on what an earlier one left pending. The second fixture puts a
// counting store beneath the same host and binder and compares the number of store calls for a
// deep chain with that for a flat row of siblings.
const std::string GUID_PLAIN = "{7E57B0B0-0000-4000-8000-0000000000AA}";

// A container type of the host's own, not a 2D layer.
class PlainFactory : public VESK::ContainerFactory {
public:
    PlainFactory() : ContainerFactory("其他", GUID_PLAIN, std::string()) {}
    VESK::Container* createInstance(const std::string& name) override { return new VESK::Container(name, GUID_PLAIN); }
    // Matches the plain new in createInstance, so every container this factory makes must come
    // back here or be deleted directly.
    void destroyInstance(VESK::Container* container) override { delete container; }
};

class NodeBinderTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so host and binder already exist when the two layers
    // are made.
    NodeBinderTest() : roads(host.NewLayer(host.root, "roads")), rivers(host.NewLayer(host.root, "rivers")) {
        host.containers.registerFactory(&plain);
    }
    // Runs before any member is destroyed, so the registry no longer holds plain's address when
    // plain goes.
    ~NodeBinderTest() override { host.containers.unregisterFactory(GUID_PLAIN); }

    // Announces name from layer, as a layer does before adding a child.
    static void Announce(VESK::CGeo2DBaseLayer* layer, const char* name) {
        // This text is gone before the child is created, so the announced name has to be kept by
        // value until then.
        CString text(name);
        layer->setContainerNodeInfo(text);
    }
    VESK::CGeo2DBaseLayer* CreateLayer(VESK::CGeo2DBaseLayer* parent, const std::string& objectName) {
        // The cast is unchecked and relies on the GUID naming a 2D layer type; a null child stays
        // null for the callers' assertions.
        return static_cast<VESK::CGeo2DBaseLayer*>(parent->createChild(objectName, growth_test::GUID_CHILD_LAYER));
    }
    std::string PathOf(VESK::PluginBase* object) {
        CPxNode* node = binder.nodeOf(object);
        // An unbound object gives a marker text, so a missing node shows up as a failed comparison
        // and not as a null dereference.
        return node != nullptr ? TreeGrowthTestHost::Path(*node) : std::string("(unbound)");
    }

    // Declared before host so that it outlives it: the host is handed the factory's address, not a
    // copy.
    PlainFactory plain;
    TreeGrowthTestHost host;
    NodeBinder binder{host.workspace, growth_test::WORKSPACE};
    VESK::CGeo2DBaseLayer* roads;
    VESK::CGeo2DBaseLayer* rivers;
};

TEST_F(NodeBinderTest, BindsTheAnnouncedLayerUnderTheAnnouncingLayer) {
    Announce(roads, "小路");
    // The object's name differs from the announced one on purpose: the node must be called 小路, not
    // 小路3.
    VESK::CGeo2DBaseLayer* child = CreateLayer(roads, "小路3");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(PathOf(child), PathOf(roads) + "/小路");
    // The binder's lookup and the pointer stored in the object must lead to the same node.
    EXPECT_EQ(binder.nodeOf(child), child->getCPxNode());
    EXPECT_EQ(TreeGrowthTestHost::Alias(*child->getCPxNode()), "小路");
}

TEST_F(NodeBinderTest, BindsTheAnnouncedElementWhenItIsAttached) {
    Announce(rivers, "桥");
    auto* element = static_cast<VESK::CGeo2DBaseElement*>(
        host.elementManager->createElement("桥0", growth_test::GUID_CHILD_ELEMENT));
    ASSERT_NE(element, nullptr);
    // Creating an element gives it no parent layer, so nothing is bound yet and the announcement
    // must still be pending for attachObject.
    EXPECT_EQ(PathOf(element), "(unbound)");
    rivers->attachObject(element);
    EXPECT_EQ(PathOf(element), PathOf(rivers) + "/桥");
    EXPECT_EQ(TreeGrowthTestHost::Alias(*element->getCPxNode()), "桥");
}

// The node's own name is made acceptable to the store and unique among its
// siblings; the alias is always the announced name.
TEST_F(NodeBinderTest, MakesTheNodeNameUniqueAndKeepsTheAnnouncedAlias) {
    struct Case {
        const char* announced;
        const char* nodeName;
    };
    // The cases build on each other under one parent: the second and third "a" find the name taken
    // and get #2 and #3. The slash in "a/b" becomes an underscore, which then makes the genuine
    // "a_b" the second of its name.
    const Case cases[] = {
        {"a", "a"}, {"a", "a#2"}, {"a", "a#3"}, {"a/b", "a_b"}, {"a_b", "a_b#2"}, {"  ", "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        Announce(roads, c.announced);
        VESK::CGeo2DBaseLayer* child = CreateLayer(roads, std::string(c.announced) + "#object");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(PathOf(child), PathOf(roads) + "/" + c.nodeName);
        EXPECT_EQ(TreeGrowthTestHost::Alias(*child->getCPxNode()), c.announced);
    }
}

// The first change after an announcement uses it up, bound or not.
TEST_F(NodeBinderTest, LeavesChildrenThatWereNotAnnouncedUnbound) {
    // This layer never receives a node, so there is nothing to hang an announced child under. The
    // lambdas below capture it by reference, so it must stay in scope until the loop ends.
    VESK::CGeo2DBaseLayer unboundParent("loose", growth_test::GUID_CHILD_LAYER);
    struct Case {
        const char* what;
        std::function<VESK::PluginBase*()> act;
    };
    // The order is part of the test. The third case creates a child under rivers, the layer that
    // announced "x" in the second; had the change under roads not used that announcement up, x2
    // would now be bound. The last case checks the same after the plain container.
    const Case cases[] = {
        {"no announcement", [&] { return CreateLayer(roads, "plain"); }},
        {"announced by another layer",
         [&] {
             Announce(rivers, "x");
             return CreateLayer(roads, "x1");
         }},
        {"the announcement used up by that change", [&] { return CreateLayer(rivers, "x2"); }},
        {"announced by an unbound layer",
         [&] {
             Announce(&unboundParent, "y");
             return CreateLayer(&unboundParent, "y1");
         }},
        {"a child that is not a 2D layer",
         [&] {
             Announce(roads, "z");
             return roads->createChild("z1", GUID_PLAIN);
         }},
        {"after a foreign child, nothing is pending", [&] { return CreateLayer(roads, "z2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VESK::PluginBase* child = c.act();
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(binder.nodeOf(child), nullptr);
    }
    // Catches a node that was created in the store without being tied to its child, which the
    // nodeOf checks above would miss.
    EXPECT_EQ(roads->getCPxNode()->GetSubNodeNum(1), 0);
    EXPECT_EQ(rivers->getCPxNode()->GetSubNodeNum(1), 0);
}

// An element moved to another layer keeps its node; the announcement is
// used up all the same.
TEST_F(NodeBinderTest, LeavesAMovedElementOnItsNode) {
    VESK::CGeo2DBaseElement* element = host.NewElement(roads, "pt");
    // Taken before the move, as the reference for where the element's node must remain.
    const std::string path = TreeGrowthTestHost::Path(*element->getCPxNode());
    Announce(rivers, "other");
    rivers->attachObject(element);
    EXPECT_EQ(PathOf(element), path);
    // Were "other" still pending, this layer would take it, since rivers announced it.
    EXPECT_EQ(PathOf(CreateLayer(rivers, "later")), "(unbound)");
    EXPECT_EQ(rivers->getCPxNode()->GetSubNodeNum(1), 0);
}

TEST_F(NodeBinderTest, IgnoresOtherMessagesAndMissingTexts) {
    EXPECT_EQ(binder.OnNotifyMessage(MSG_QUERY_VISIBLE_ELEMENTS, 0, 0), 1);
    // Neither a layer nor a text is passed; the binder must return the ordinary 1 and leave
    // nothing pending for the layer created next.
    EXPECT_EQ(binder.OnNotifyMessage(MSG_CONTAINER_NODE_INFO, 0, 0), 1);
    EXPECT_EQ(PathOf(CreateLayer(roads, "after")), "(unbound)");
    EXPECT_EQ(binder.nodeOf(nullptr), nullptr);
    VESK::Container foreign("foreign", "{F}");
    EXPECT_EQ(binder.nodeOf(&foreign), nullptr);
}

// The in-memory store, counting the questions it is asked.
class CountingStore : public geo2d::nodestore::MemoryNodeStore {
public:
    using NodeId = geo2d::nodestore::NodeId;
    // The comma operator counts first and then returns the base store's answer, so behaviour is
    // unchanged. Only the operations overridden in this class are counted.
    bool Exists(NodeId node) override { return ++calls, MemoryNodeStore::Exists(node); }
    bool GetParentAndName(NodeId node, NodeId& parent, std::string& name) override {
        return ++calls, MemoryNodeStore::GetParentAndName(node, parent, name);
    }
    NodeId FindSubNode(NodeId parent, const std::string& name) override {
        return ++calls, MemoryNodeStore::FindSubNode(parent, name);
    }
    NodeId CreateSubNode(NodeId parent, const std::string& name) override {
        return ++calls, MemoryNodeStore::CreateSubNode(parent, name);
    }
    bool GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) override {
        return ++calls, MemoryNodeStore::GetOwnUrl(node, hasOwn, url);
    }
    bool SetValue(NodeId node, const std::string& key, const std::string& value) override {
        return ++calls, MemoryNodeStore::SetValue(node, key, value);
    }
    // A running total that is never reset; callers take the difference around the step they
    // measure.
    long long calls = 0;
};

// Adding a layer and hiding the tree ask the store as often for a layer deep
// in a chain as for one among siblings: the cost does not grow with depth.
class StoreCallsTest : public ::testing::Test {
protected:
    StoreCallsTest() {
        // The host and binder members are already built at this point. Clearing the mounts lets
        // the counting store take the workspace's place.
        geo2d::nodestore::UnmountAll();
        auto owned = std::make_unique<CountingStore>();
        // The raw pointer has to be taken before the move, which hands ownership to the mount.
        store = owned.get();
        std::string error;
        EXPECT_TRUE(geo2d::nodestore::MountStore(growth_test::WORKSPACE, std::move(owned), error)) << error;
        CPxNode top, node;
        EXPECT_GT(top.OpenPath(growth_test::WORKSPACE, ""), 0);
        EXPECT_GT(top.CreateSubNode("root", node), 0);
        // Gives the root a node from the counting store, so that the nodes made beneath it are
        // counted too.
        host.root->setCPxNode(node);
    }
    // Adds a layer under parent the way the library and the binder do; the
    // store calls it took.
    long long Add(VESK::CGeo2DBaseLayer* parent, const std::string& name, VESK::CGeo2DBaseLayer** made) {
        // The span covers both the announcement and the creation, so the result is the full cost
        // of one added layer.
        const long long before = store->calls;
        CString text(name.c_str());
        parent->setContainerNodeInfo(text);
        *made = static_cast<VESK::CGeo2DBaseLayer*>(parent->createChild(name, growth_test::GUID_CHILD_LAYER));
        return store->calls - before;
    }

    TreeGrowthTestHost host;
    NodeBinder binder{host.workspace, growth_test::WORKSPACE};
    CountingStore* store = nullptr;
};

TEST_F(StoreCallsTest, DoNotGrowWithTheDepthOfTheTree) {
    constexpr int kLayers = 1500;
    VESK::CGeo2DBaseLayer* deepest = host.root;
    long long firstDeep = 0, lastDeep = 0, lastSibling = 0;
    for (int i = 0; i < kLayers; ++i) {
        VESK::CGeo2DBaseLayer* made = nullptr;
        const long long calls = Add(deepest, "d" + std::to_string(i), &made);
        ASSERT_NE(made, nullptr);
        // An unbound layer would cost fewer calls and make the comparison below meaningless.
        ASSERT_TRUE(made->getCPxNode()->IsBound());
        // Keeps the cost of the eleventh layer of the chain; lastDeep ends up as that of the
        // 1500th, and the two must be equal.
        if (i == 10) firstDeep = calls;
        lastDeep = calls;
        deepest = made;
    }
    VESK::CGeo2DBaseLayer* flat = nullptr;
    Add(host.root, "flat", &flat);
    for (int i = 0; i < kLayers; ++i) {
        VESK::CGeo2DBaseLayer* made = nullptr;
        lastSibling = Add(flat, "s" + std::to_string(i), &made);
    }
    EXPECT_EQ(lastDeep, firstDeep);
    EXPECT_EQ(lastDeep, lastSibling);

    long long before = store->calls;
    // Child 0 of the root is d0, the head of the chain, because it was added before flat.
    host.root->getChild(0)->setVisible(false, true);
    const long long hideDeep = store->calls - before;
    before = store->calls;
    flat->setVisible(false, true);
    const long long hideFlat = store->calls - before;
    // The margin is a constant, not a factor. One call per ancestor for each layer would add 0 + 1
    // + ... + 1499, over 1.1 million calls, to the chain alone.
    EXPECT_LE(hideDeep, hideFlat + 8) << hideDeep << " calls for the chain, " << hideFlat << " for the siblings";
}

// The n-th layer of one name (its node named L#n) asks the store about as
// often as a layer of a name of its own.
TEST_F(StoreCallsTest, DoNotGrowWithSiblingsOfOneName) {
    constexpr int kLayers = 1500;
    VESK::CGeo2DBaseLayer* same = nullptr;
    VESK::CGeo2DBaseLayer* distinct = nullptr;
    Add(host.root, "same", &same);
    Add(host.root, "distinct", &distinct);
    long long lastSame = 0, lastDistinct = 0;
    VESK::CGeo2DBaseLayer* made = nullptr;
    for (int i = 0; i < kLayers; ++i) {
        lastSame = Add(same, "L", &made);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(TreeGrowthTestHost::Path(*made->getCPxNode()),
                  TreeGrowthTestHost::Path(*same->getCPxNode()) + (i == 0 ? "/L" : "/L#" + std::to_string(i + 1)));
    }
    for (int i = 0; i < kLayers; ++i) lastDistinct = Add(distinct, "L" + std::to_string(i), &made);
    EXPECT_LE(lastSame, lastDistinct + 3) << lastSame << " calls for one name, " << lastDistinct << " for distinct";
}

}  // namespace
