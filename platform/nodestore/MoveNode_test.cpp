// Moving a node with its subtree, in every kind of store: where it lands
// among its new siblings, the names it takes, the order keys it and its
// siblings get, what is refused, and the paths that follow it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/nodestore/MountedStore.h"
#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/StoreRows.h"
#include "pxnode/PxNode.h"

namespace geo2d::nodestore::testing {
namespace {

class MoveNodeTest : public StoreTest {
protected:
    // /a holds x (with x/deep), y and z; /b holds w and x.
    void SetUp() override {
        StoreTest::SetUp();
        for (const char* name : {"a", "b"}) Make("/", name);
        for (const char* name : {"x", "y", "z"}) Make("/a", name);
        Make("/a/x", "deep").SetValue("kept", "value", nullptr);
        for (const char* name : {"w", "x"}) Make("/b", name);
    }
    // The tree of SetUp again, in a store of its own.
    void Afresh() {
        TearDown();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(m_dir.File("workspace.g2d") + suffix);
        SetUp();
    }
    NodeStoreBackend& Store() { return *FindStore(kWorkspaceStore); }
    NodeId Id(const std::string& path) { return path.empty() ? kNoNode : FindMounted(kWorkspaceStore)->Resolve(path.c_str()); }
    // The sub-nodes of the node at path, in order, as "name" words.
    std::string Subs(const char* path) {
        std::string out;
        SubNodeEntry entry;
        for (long long after = 0; Store().NextSubNode(Id(path), after, entry) == Step::Found; after = entry.order)
            out += (out.empty() ? "" : " ") + entry.name;
        return out;
    }
    std::vector<long long> Keys(const char* path) {
        std::vector<long long> keys;
        SubNodeEntry entry;
        for (long long after = 0; Store().NextSubNode(Id(path), after, entry) == Step::Found; after = entry.order)
            keys.push_back(entry.order);
        return keys;
    }
};

TEST_P(MoveNodeTest, PlacesTheNodeBeforeTheGivenSiblingUnderAFreeName) {
    struct Case {
        const char* node;
        const char* parent;
        const char* before;  // "" for after the last sub-node
        const char* name;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"/a/z", "/a", "/a/x", "z", "z x y", "w x"},
        {"/a/x", "/a", "", "x", "y z x", "w x"},
        {"/a/y", "/a", "/a/z", "y", "x y z", "w x"},
        {"/a/y", "/b", "/b/w", "y", "x z", "y w x"},
        {"/a/x", "/b", "", "x#2", "y z", "w x x#2"},
        {"/a/x", "/b", "/b/x", "x#2", "y z", "w x#2 x"},
        {"/b/w", "/a", "/a/y", "w", "x w y z", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " to " + c.parent + " before " + c.before);
        Afresh();
        std::string name;
        ASSERT_TRUE(Store().MoveNode(Id(c.node), Id(c.parent), Id(c.before), name)) << Store().LastError();
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(Subs("/a"), c.a);
        EXPECT_EQ(Subs("/b"), c.b);
        Reopen();
        EXPECT_EQ(Subs("/a"), c.a);
        EXPECT_EQ(Subs("/b"), c.b);
    }
}

// The subtree travels whole, its values with it, and every path and URL
// below the moved node follows it, also where they were asked for before.
TEST_P(MoveNodeTest, TakesTheSubtreeAlongAndPathsFollow) {
    CPxNode deep = At("/a/x/deep");
    CString path, url;
    ASSERT_GT(deep.GetPxPath(path), 0);
    ASSERT_GT(deep.GetURL(url), 0);
    std::string name;
    ASSERT_TRUE(Store().MoveNode(Id("/a/x"), Id("/b/w"), kNoNode, name)) << Store().LastError();
    EXPECT_EQ(Subs("/a"), "y z");
    EXPECT_EQ(Subs("/b/w/x"), "deep");
    ASSERT_GT(deep.GetPxPath(path), 0);
    EXPECT_EQ(path.str(), "/b/w/x/deep");
    CString after;
    ASSERT_GT(deep.GetURL(after), 0);
    EXPECT_NE(after.str(), url.str());
    EXPECT_NE(after.str().find("/b/w/x/deep"), std::string::npos) << after.str();
    CString value;
    ASSERT_GT(At("/b/w/x/deep").GetValue("kept", value), 0);
    EXPECT_EQ(value.str(), "value");
    EXPECT_EQ(Store().CountSubNodes(Id("/a")), 2);
    EXPECT_EQ(Store().CountSubNodes(Id("/b/w")), 1);
}

// Keys stay increasing per parent and are never handed out twice: the
// moved node and the siblings it goes before take keys above every key the
// parent gave before, and a sub-node made afterwards comes above those.
TEST_P(MoveNodeTest, GivesFreshKeysToTheMovedNodeAndTheSiblingsItGoesBefore) {
    const std::vector<long long> before = Keys("/a");
    std::string name;
    ASSERT_TRUE(Store().MoveNode(Id("/b/w"), Id("/a"), Id("/a/y"), name));
    ASSERT_TRUE(Store().MoveNode(Id("/a/z"), Id("/a"), Id("/a/x"), name));
    Make("/a", "n");
    EXPECT_EQ(Subs("/a"), "z x w y n");
    const std::vector<long long> keys = Keys("/a");
    ASSERT_EQ(keys.size(), 5u);
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    for (long long key : keys) EXPECT_GT(key, before.back());
    Reopen();
    Make("/a", "m");
    EXPECT_EQ(Subs("/a"), "z x w y n m");
}

TEST_P(MoveNodeTest, RefusesWhatWouldBreakTheTreeAndChangesNothing) {
    struct Case {
        const char* what;
        NodeId node, parent, before;
    };
    const Case cases[] = {
        {"the top node", Store().TopNode(), Id("/a"), kNoNode},
        {"onto itself", Id("/a"), Id("/a"), kNoNode},
        {"beneath itself", Id("/a"), Id("/a/x/deep"), kNoNode},
        {"a gone node", 9999, Id("/a"), kNoNode},
        {"under a gone parent", Id("/a/y"), 9999, kNoNode},
        {"before a node of another parent", Id("/a/y"), Id("/a"), Id("/b/w")},
    };
    const std::string dump = DumpStore(kWorkspaceStore);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name;
        EXPECT_FALSE(Store().MoveNode(c.node, c.parent, c.before, name));
        EXPECT_FALSE(Store().LastError().empty());
        EXPECT_EQ(DumpStore(kWorkspaceStore), dump);
    }
    std::string name;
    EXPECT_TRUE(Store().MoveNode(Id("/a/y"), Id("/a"), Id("/a/y"), name));
    EXPECT_EQ(name, "y");
    EXPECT_EQ(DumpStore(kWorkspaceStore), dump);
}

// The branch of a moved node read back: its subtree and the nodes above it,
// a sound tree of its own, values included and in the order they were set.
TEST_P(MoveNodeTest, TheBranchOfAMovedNodeReadsAsASoundTree) {
    At("/a/x").SetValue("second", "2", nullptr);
    At("/a/x").SetValue("first", "1", nullptr);
    std::string name;
    ASSERT_TRUE(Store().MoveNode(Id("/a/x"), Id("/b/w"), kNoNode, name));
    StoreRows rows;
    ASSERT_TRUE(Store().ReadBranchRows(Id("/b/w/x"), rows)) << Store().LastError();
    StoreTree tree(rows);
    EXPECT_TRUE(tree.Problems().empty()) << tree.Problems().front();
    std::vector<std::string> paths;
    for (size_t node : tree.Preorder(tree.Top())) paths.push_back(tree.PathOf(node));
    EXPECT_EQ(paths, (std::vector<std::string>{"/", "/b", "/b/w", "/b/w/x", "/b/w/x/deep"}));
    const size_t x = tree.Find(Id("/b/w/x"));
    std::vector<std::string> names;
    for (const size_t* v = tree.ValuesBegin(x); v != tree.ValuesEnd(x); ++v) names.push_back(rows.values[*v].name);
    EXPECT_EQ(names, (std::vector<std::string>{"second", "first"}));
    ASSERT_NE(tree.Value(tree.Find(Id("/b/w/x/deep")), "kept"), nullptr);
    EXPECT_FALSE(Store().ReadBranchRows(9999, rows));
}

INSTANTIATE_TEST_SUITE_P(Stores, MoveNodeTest, ::testing::ValuesIn(StoreKindsOfThisBuild()), KindName);

class SqliteMoveNodeTest : public MoveNodeTest {};

// A move in a batch that is rolled back leaves the tree, and the paths
// asked for inside the batch, as they were.
TEST_P(SqliteMoveNodeTest, RolledBackWithItsBatch) {
    const std::string dump = DumpStore(kWorkspaceStore);
    CPxNode deep = At("/a/x/deep");
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    std::string name;
    ASSERT_TRUE(Store().MoveNode(Id("/a/x"), Id("/b"), kNoNode, name));
    CString path;
    deep.GetPxPath(path);
    EXPECT_EQ(path.str(), "/b/x#2/deep");
    std::string error;
    ASSERT_TRUE(ReleaseDiscardingBatch(kWorkspaceStore, &error)) << error;
    deep.GetPxPath(path);
    EXPECT_EQ(path.str(), "/a/x/deep");
    EXPECT_EQ(DumpStore(kWorkspaceStore), dump);
    ASSERT_TRUE(Store().MoveNode(Id("/a/x"), Id("/b"), kNoNode, name));
    EXPECT_EQ(name, "x#2");
}

INSTANTIATE_TEST_SUITE_P(Stores, SqliteMoveNodeTest, ::testing::Values(StoreKind::Sqlite), KindName);

}  // namespace
}  // namespace geo2d::nodestore::testing
