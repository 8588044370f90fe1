// The registry of mounted stores and callers on a failing store: mounting
// and unmounting rules, and code that ignores results (as the library does)
// going on soundly when the store refuses its operations.
#include "platform/nodestore/NodeStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/nodestore/FaultInjectingNodeStore.h"
#include "platform/nodestore/MemoryNodeStore.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "pxnode/PxNode.h"

namespace geo2d::nodestore::testing {
namespace {

class NodeStoreRegistryTest : public ::testing::Test {
protected:
    void TearDown() override { UnmountAll(); }
    ScratchDir m_dir;
};

TEST_F(NodeStoreRegistryTest, NamesMustBeGivenAndFree) {
    std::string error;
    EXPECT_FALSE(MountMemoryStore("", &error));
    EXPECT_EQ(error, "a store needs a name");
    ASSERT_TRUE(MountMemoryStore(kWorkspaceStore, &error));
    EXPECT_FALSE(MountMemoryStore(kWorkspaceStore, &error));
    EXPECT_EQ(error, "a store named \"_PxWorkSpace\" is mounted already");
    // A name that is taken is refused before the file is looked at, so
    // nothing is created.
    const std::string path = m_dir.File("never.g2d");
    EXPECT_FALSE(MountSqliteStore(kWorkspaceStore, path, error));
    EXPECT_EQ(error, "a store named \"_PxWorkSpace\" is mounted already");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(MountStore("Other", nullptr, error));
    EXPECT_TRUE(IsMounted(kWorkspaceStore));
    EXPECT_FALSE(IsMounted("Other"));
    EXPECT_NE(FindStore(kWorkspaceStore), nullptr);
    EXPECT_EQ(FindStore("Other"), nullptr);
}

// Paths are remembered for speed, never at the cost of an answer: a node's
// path after its subtree went, a node made again at a path that was
// removed, and the path of a removed node all come out as without memory.
TEST_F(NodeStoreRegistryTest, RememberedPathsNeverOutliveTheirNodes) {
    ASSERT_TRUE(MountMemoryStore(kWorkspaceStore));
    CPxNode top, first, below, again;
    ASSERT_GT(top.OpenPath(kWorkspaceStore, "/"), 0);
    ASSERT_GT(top.CreateSubNode("a", first), 0);
    ASSERT_GT(first.CreateSubNode("b", below), 0);
    CString path;
    ASSERT_GT(below.GetPxPath(path), 0);
    ASSERT_GT(first.GetPxPath(path), 0);
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    EXPECT_EQ(store->Remove("/a"), 1);
    EXPECT_EQ(below.GetPxPath(path), 0);
    EXPECT_EQ(first.GetURL(path), 0);
    ASSERT_GT(top.CreateSubNode("a", again), 0);
    EXPECT_EQ(store->Remove("/a"), 1);
    EXPECT_EQ(again.GetPxPath(path), 0);
    EXPECT_EQ(store->Remove("/a"), 0);
    ReleasePlexor(kWorkspaceStore);
    EXPECT_EQ(top.GetSubNodeNum(1), 0);
}

TEST_F(NodeStoreRegistryTest, StoresAreSeparateAndUnmountWaitsForTheLastRelease) {
    ASSERT_TRUE(MountMemoryStore(kWorkspaceStore));
    ASSERT_TRUE(MountMemoryStore("Scratch"));
    CPxNode top, child;
    ASSERT_GT(top.OpenPath("Scratch", "/"), 0);
    ASSERT_GT(top.CreateSubNode("OnlyHere", child), 0);
    CString url;
    child.GetURL(url);
    EXPECT_EQ(url, "rpk://Scratch/OnlyHere");
    CPxNode elsewhere;
    EXPECT_EQ(elsewhere.OpenPath(kWorkspaceStore, "/OnlyHere"), 0);

    std::string error;
    ASSERT_NE(AcquirePlexor("Scratch"), nullptr);
    EXPECT_FALSE(Unmount("Scratch", &error));
    EXPECT_EQ(error, "the store \"Scratch\" is in use (acquired and not yet released)");
    EXPECT_TRUE(child.IsBound());
    EXPECT_EQ(ReleasePlexor("Scratch"), 1);
    // Memory can't roll back: the use ends and the changes stay.
    ASSERT_NE(AcquirePlexor("Scratch"), nullptr);
    EXPECT_FALSE(ReleaseDiscardingBatch("Scratch", &error));
    EXPECT_EQ(error, "an in-memory store cannot roll a batch back");
    EXPECT_EQ(AcquireDepth("Scratch"), 0);
    EXPECT_TRUE(child.IsBound());
    EXPECT_TRUE(Unmount("Scratch", &error));
    EXPECT_FALSE(child.IsBound());
    EXPECT_EQ(AcquirePlexor("Scratch"), nullptr);
    EXPECT_FALSE(Unmount("Scratch", &error));
    EXPECT_EQ(error, "no store named \"Scratch\" is mounted");
}

class FailingStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(MountStore(kWorkspaceStore,
                               std::make_unique<FaultInjectingNodeStore>(std::make_unique<MemoryNodeStore>(), m_faults),
                               error));
        ASSERT_GT(m_layer.OpenPath(kWorkspaceStore, "/"), 0);
        for (const char* name : {"a", "b", "c", "d"}) {
            CPxNode sub;
            ASSERT_GT(m_layer.CreateSubNode(name, sub), 0);
        }
    }
    void TearDown() override { UnmountAll(); }

    std::shared_ptr<FaultSwitches> m_faults = std::make_shared<FaultSwitches>();
    CPxNode m_layer;
};

// With every write refused, the library's walk still names each sub-node
// once and ends; nothing is removed and nothing crashes.
TEST_F(FailingStoreTest, RemovingWalkGoesOnWhenRemovalsFail) {
    m_faults->failWrites = true;
    EXPECT_EQ(RemovingWalk(m_layer, kWorkspaceStore), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(m_layer.GetSubNodeNum(1), 4);
    EXPECT_EQ(m_layer.SetValue("STATE", "visible", nullptr), 0);
    EXPECT_EQ(m_layer.SetAliasName("x"), 0);
    CPxNode sub;
    EXPECT_EQ(m_layer.CreateSubNode("e", sub), 0);
    EXPECT_FALSE(sub.IsBound());
    EXPECT_EQ(FindStore(kWorkspaceStore)->LastError(), "injected write failure");

    // The first two removals go through, the rest fail: the walk still ends
    // after naming every sub-node.
    m_faults->failWrites = false;
    m_faults->writesBeforeFailure = 2;
    EXPECT_EQ(RemovingWalk(m_layer, kWorkspaceStore), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(m_layer.GetSubNodeNum(1), 2);
}

// With reads refused the count is 0, so the walk does nothing; cursor calls
// give empty names, which callers skip.
TEST_F(FailingStoreTest, FailedReadsGiveNothingToWalk) {
    m_faults->failReads = true;
    EXPECT_EQ(RemovingWalk(m_layer, kWorkspaceStore), std::vector<std::string>{});
    CString name("kept");
    EXPECT_EQ(m_layer.FirstSubNode(name), 0);
    EXPECT_EQ(name, "");
    CString url("kept");
    EXPECT_EQ(m_layer.GetURL(url), 0);
    EXPECT_EQ(url, "kept");
    m_faults->failReads = false;
    EXPECT_EQ(m_layer.GetSubNodeNum(1), 4);
}

TEST_F(FailingStoreTest, AFailedCommitIsReportedAndTheStoreRemainsUsable) {
    m_faults->failCommit = true;
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 0);
    EXPECT_EQ(AcquireDepth(kWorkspaceStore), 0);
    m_faults->failCommit = false;
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    std::string error;
    EXPECT_TRUE(Unmount(kWorkspaceStore, &error)) << error;
}

}  // namespace
}  // namespace geo2d::nodestore::testing
