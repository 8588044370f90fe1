// A new workspace filled before it is given its name: the path holds nothing
// until Finish, and then the whole of it; a maker that stops early leaves
// nothing behind; what a killed maker left is taken over; a file that
// appeared at the path meanwhile is kept.
#include "platform/nodestore/SqliteNewWorkspace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::nodestore::testing {
namespace {

// Fills a made store with one node below the top.
void Fill(SqliteNodeStore& store) {
    ASSERT_TRUE(store.BeginBatch());
    ASSERT_NE(store.CreateSubNode(store.TopNode(), "kept"), kNoNode);
    ASSERT_TRUE(store.CommitBatch());
}

bool HoldsKept(const std::string& path) {
    std::string error;
    auto store = SqliteNodeStore::Open(path, error);
    return store && store->FindSubNode(store->TopNode(), "kept") != kNoNode;
}

TEST(NewWorkspaceFile, ThePathHoldsNothingUntilTheWholeWorkspaceIsLinkedIn) {
    ScratchDir dir;
    const std::string path = dir.File("new.g2d");
    // What a killed maker left is taken over.
    WriteFile(path + ".part", "");
    {
        NewWorkspaceFile made(path);
        std::string error;
        SqliteNodeStore* store = made.Begin(error);
        ASSERT_TRUE(store) << error;
        Fill(*store);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(made.Finish(), "");
    }
    EXPECT_TRUE(HoldsKept(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_FALSE(std::filesystem::exists(path + ".part-wal"));
    std::string error;
    NewWorkspaceFile again(path);
    EXPECT_EQ(again.Begin(error), nullptr);
    EXPECT_EQ(error, "cannot make the workspace \"" + path + "\": the file exists already");
}

TEST(NewWorkspaceFile, AMakerThatStopsEarlyOrFindsThePathTakenLeavesNothingOfItsOwn) {
    ScratchDir dir;
    const std::string path = dir.File("new.g2d");
    {
        NewWorkspaceFile made(path);
        std::string error;
        SqliteNodeStore* store = made.Begin(error);
        ASSERT_TRUE(store) << error;
        Fill(*store);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    {
        NewWorkspaceFile made(path);
        std::string error;
        ASSERT_TRUE(made.Begin(error)) << error;
        WriteFile(path, "another program's");
        EXPECT_EQ(made.Finish(), "another program created the file meanwhile");
    }
    EXPECT_EQ(ReadFile(path), "another program's");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // Only what a maker leaves is taken over.
    WriteFile(dir.File("other.g2d.part"), "notes");
    NewWorkspaceFile blocked(dir.File("other.g2d"));
    std::string error;
    EXPECT_EQ(blocked.Begin(error), nullptr);
    EXPECT_NE(error.find("is in the way of making the workspace"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(dir.File("other.g2d.part")), "notes");
}

}  // namespace
}  // namespace geo2d::nodestore::testing
