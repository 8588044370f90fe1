// Node state and node removal against the in-memory workspace store.
#include "nodestore/NodeUrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/nodestore/MemoryNodeStore.h"
#include "platform/nodestore/NodeStore.h"

namespace {

const char* const WORKSPACE = "_PxWorkSpace";

class WorkspaceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(geo2d::nodestore::MountMemoryStore(WORKSPACE));
        ASSERT_GT(top.OpenPath(WORKSPACE, ""), 0);
    }
    void TearDown() override { geo2d::nodestore::UnmountAll(); }

    CPxNode Child(CPxNode& parent, const char* name) {
        CPxNode child;
        EXPECT_GT(parent.CreateSubNode(name, child), 0) << name;
        return child;
    }
    static std::string Value(CPxNode& node, const char* key) {
        CString value;
        return node.GetValue(key, value) > 0 ? value.str() : std::string("(none)");
    }
    static std::string ValueNames(CPxNode& node) {
        CString names;
        node.GetValueNames(names);
        return names.str();
    }
    // The names of node's sub-nodes, in order.
    static std::vector<std::string> SubNodeNames(CPxNode& node) {
        std::vector<std::string> names;
        CString name;
        for (long found = node.FirstSubNode(name); found > 0; found = node.NextSubNode(name))
            names.push_back(name.str());
        return names;
    }

    CPxNode top;
};

TEST_F(WorkspaceStoreTest, WriteNodeStateWritesAMatchingPairStateFirst) {
    CPxNode node = Child(top, "roads");
    EXPECT_EQ(WriteNodeState(node, false), 1);
    EXPECT_EQ(Value(node, "STATE"), "unvisible");
    EXPECT_EQ(Value(node, "CheckChange"), "false");
    EXPECT_EQ(ValueNames(node), std::string("STATE\0CheckChange\0", 18));
    EXPECT_EQ(WriteNodeState(node, true), 1);
    EXPECT_EQ(Value(node, "STATE"), "visible");
    EXPECT_EQ(Value(node, "CheckChange"), "true");
}

// A node that is not an "rpk" node, or no node at all, keeps no state.
TEST_F(WorkspaceStoreTest, WriteNodeStateLeavesOtherNodesUnchanged) {
    CPxNode file = Child(top, "file");
    ASSERT_GT(file.SetURL("file://maps/roads"), 0);
    CPxNode capitals = Child(top, "capitals");
    ASSERT_GT(capitals.SetURL("RPK://a/b/c"), 0);
    CPxNode unbound;
    for (CPxNode* node : {&file, &capitals, &unbound}) {
        EXPECT_EQ(WriteNodeState(*node, true), 0);
        EXPECT_EQ(ValueNames(*node), "");
    }
}

TEST_F(WorkspaceStoreTest, ByPathRemovesTheNodeAtThePathWithItsSubtree) {
    CPxNode roads = Child(top, "roads");
    Child(roads, "bridges");
    Child(top, "rivers");
    CString path;
    roads.GetPxPath(path);
    // Every mode other than SubNodes removes by path.
    EXPECT_EQ(RemoveWorkspaceNodes(nullptr, path, ByPath), 1);
    EXPECT_EQ(SubNodeNames(top), (std::vector<std::string>{"rivers"}));
    CPxNode rivers;
    ASSERT_GT(rivers.Open(&top, "rivers"), 0);
    CString riversPath;
    rivers.GetPxPath(riversPath);
    EXPECT_EQ(RemoveWorkspaceNodes(&top, riversPath, static_cast<NodeRemovalMode>(2)), 1);
    EXPECT_TRUE(SubNodeNames(top).empty());
    EXPECT_EQ(geo2d::nodestore::AcquireDepth(WORKSPACE), 0);
}

// The walk visits every sub-node once, removing each "rpk" one by its own
// path, also when they come one after the other; the others and the node
// itself stay.
TEST_F(WorkspaceStoreTest, SubNodesRemovesTheRpkSubNodesOnly) {
    CPxNode root = Child(top, "root");
    CPxNode first = Child(root, "first");
    ASSERT_GT(first.SetURL("file://elsewhere/first"), 0);
    Child(root, "a");
    Child(root, "b");
    CPxNode middle = Child(root, "middle");
    ASSERT_GT(middle.SetURL("RPK://_PxWorkSpace/root/middle"), 0);
    CPxNode c = Child(root, "c");
    Child(c, "c1");
    Child(root, "d");
    EXPECT_EQ(RemoveWorkspaceNodes(&root, CString(), SubNodes), 1);
    EXPECT_EQ(SubNodeNames(root), (std::vector<std::string>{"first", "middle"}));
    EXPECT_EQ(SubNodeNames(top), (std::vector<std::string>{"root"}));
    EXPECT_EQ(geo2d::nodestore::AcquireDepth(WORKSPACE), 0);
}

TEST_F(WorkspaceStoreTest, SubNodesOfANodeWithoutAnyRemovesNothing) {
    CPxNode leaf = Child(top, "leaf");
    Child(top, "sibling");
    EXPECT_EQ(RemoveWorkspaceNodes(&leaf, "/sibling", SubNodes), 1);
    EXPECT_EQ(RemoveWorkspaceNodes(nullptr, "/sibling", SubNodes), 1);
    EXPECT_EQ(SubNodeNames(top), (std::vector<std::string>{"leaf", "sibling"}));
}

// One acquisition and one release per call: a batch the host holds open
// around the call is still open afterwards.
TEST_F(WorkspaceStoreTest, TheStoreIsAcquiredOnceAndReleasedOnce) {
    CPxNode root = Child(top, "root");
    Child(root, "a");
    ASSERT_NE(AcquirePlexor(WORKSPACE), nullptr);
    EXPECT_EQ(RemoveWorkspaceNodes(&root, CString(), SubNodes), 1);
    EXPECT_EQ(geo2d::nodestore::AcquireDepth(WORKSPACE), 1);
    EXPECT_EQ(RemoveWorkspaceNodes(nullptr, "/root", ByPath), 1);
    EXPECT_EQ(geo2d::nodestore::AcquireDepth(WORKSPACE), 1);
    ReleasePlexor(WORKSPACE);
    EXPECT_TRUE(SubNodeNames(top).empty());
}

// A workspace store whose walk hands back one sub-node without its name and
// cannot open another, and that counts how often sub-nodes are counted.
class AwkwardStore : public geo2d::nodestore::MemoryNodeStore {
public:
    long long CountSubNodes(geo2d::nodestore::NodeId node) override {
        ++counts;
        return MemoryNodeStore::CountSubNodes(node);
    }
    geo2d::nodestore::Step NextSubNode(geo2d::nodestore::NodeId parent, long long after,
                                       geo2d::nodestore::SubNodeEntry& entry) override {
        geo2d::nodestore::Step step = MemoryNodeStore::NextSubNode(parent, after, entry);
        if (step == geo2d::nodestore::Step::Found && entry.name == nameless) entry.name.clear();
        return step;
    }
    geo2d::nodestore::NodeId FindSubNode(geo2d::nodestore::NodeId parent, const std::string& name) override {
        return name == unopenable ? geo2d::nodestore::kNoNode : MemoryNodeStore::FindSubNode(parent, name);
    }

    std::string nameless;
    std::string unopenable;
    int counts = 0;
};

// The walk counts the sub-nodes once, passes over one that comes without a
// name and one that cannot be opened, and still reaches the "rpk" ones after
// them.
TEST(WorkspaceStoreWalkTest, SkipsNamelessAndUnopenableSubNodes) {
    auto owned = std::make_unique<AwkwardStore>();
    AwkwardStore* store = owned.get();
    std::string error;
    ASSERT_TRUE(geo2d::nodestore::MountStore(WORKSPACE, std::move(owned), error)) << error;
    CPxNode top;
    ASSERT_GT(top.OpenPath(WORKSPACE, ""), 0);
    CPxNode root;
    ASSERT_GT(top.CreateSubNode("root", root), 0);
    for (const char* name : {"a", "nameless", "b", "locked", "c"}) {
        CPxNode child;
        ASSERT_GT(root.CreateSubNode(name, child), 0) << name;
    }
    store->nameless = "nameless";
    store->unopenable = "locked";

    store->counts = 0;
    EXPECT_EQ(RemoveWorkspaceNodes(&root, CString(), SubNodes), 1);
    EXPECT_EQ(store->counts, 1);
    store->nameless.clear();
    store->unopenable.clear();

    std::vector<std::string> left;
    CString name;
    for (long found = root.FirstSubNode(name); found > 0; found = root.NextSubNode(name)) left.push_back(name.str());
    EXPECT_EQ(left, (std::vector<std::string>{"nameless", "locked"}));
    EXPECT_EQ(geo2d::nodestore::AcquireDepth(WORKSPACE), 0);
    geo2d::nodestore::UnmountAll();
}

// A store that is not mounted cannot be obtained: 0, and nothing changes.
TEST(WorkspaceStoreMissingTest, RemovalWithoutTheStoreAnswersZero) {
    ASSERT_TRUE(geo2d::nodestore::MountMemoryStore("other store"));
    CPxNode top;
    ASSERT_GT(top.OpenPath("other store", ""), 0);
    CPxNode child;
    ASSERT_GT(top.CreateSubNode("child", child), 0);
    EXPECT_EQ(RemoveWorkspaceNodes(&top, "/child", ByPath), 0);
    EXPECT_EQ(RemoveWorkspaceNodes(&top, "/child", SubNodes), 0);
    EXPECT_EQ(geo2d::nodestore::AcquireDepth("other store"), 0);
    EXPECT_EQ(top.GetSubNodeNum(1), 1);
    geo2d::nodestore::UnmountAll();
}

}  // namespace
