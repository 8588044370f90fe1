// Sub-nodes created under the first free of name, name#2, name#3... in
// every kind of store: the names stay the first free ones whatever came and
// went before, through the store's own calls and, in the SQLite store,
// through rolled-back batches and rows changed by other statements on its
// connection (a changeset applied back).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "pxnode/PxNode.h"

namespace geo2d::nodestore::testing {
namespace {

class NumberedSubNodesTest : public StoreTest {
protected:
    // Creates a sub-node of /p under name or its first free number; the
    // name it got, or "(refused)".
    std::string Add(const char* name) {
        CPxNode parent = At("/p"), child;
        if (parent.CreateSubNodeUnderFreeName(name, child) <= 0) {
            EXPECT_FALSE(child.IsBound());
            return "(refused)";
        }
        CString got;
        child.GetName(got);
        return got.str();
    }
    void Remove(const std::string& name) {
        CPlexor* store = AcquirePlexor(kWorkspaceStore);
        ASSERT_NE(store, nullptr);
        EXPECT_GT(store->Remove(("/p/" + name).c_str()), 0) << name;
        ReleasePlexor(kWorkspaceStore);
    }
    // An SQL statement on the workspace's own connection.
    void ExecOnConnection(const std::string& sql) {
        auto* store = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore));
        ASSERT_NE(store, nullptr);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(store->Connection(), sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
    }
};

TEST_P(NumberedSubNodesTest, TakeTheFirstFreeNumberAfterRemovalsAndNamesOfTheirOwn) {
    Make("/", "p");
    struct Step {
        const char* remove;  // null: add
        const char* add;
        const char* got;
    };
    const Step steps[] = {
        {nullptr, "n", "n"},       {nullptr, "n", "n#2"},      {nullptr, "n", "n#3"},     {nullptr, "n", "n#4"},
        {"n#2", nullptr, nullptr}, {"n#3", nullptr, nullptr},  {nullptr, "n", "n#2"},     {nullptr, "n#3", "n#3"},
        {nullptr, "n", "n#5"},     {"n", nullptr, nullptr},    {nullptr, "n", "n"},       {nullptr, "n#2", "n#2#2"},
        {nullptr, "", "(refused)"}, {nullptr, "a/b", "(refused)"}, {nullptr, "n", "n#6"},
    };
    for (const Step& step : steps) {
        if (step.remove) {
            Remove(step.remove);
            continue;
        }
        SCOPED_TRACE(step.add);
        EXPECT_EQ(Add(step.add), step.got);
    }

    // Numbers kept for a parent that goes are not those of a new parent of
    // the same name; a reopened workspace goes on from what its file holds.
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    ASSERT_NE(store, nullptr);
    store->Remove("/p");
    ReleasePlexor(kWorkspaceStore);
    Make("/", "p");
    EXPECT_EQ(Add("n"), "n");
    EXPECT_EQ(Add("n"), "n#2");
    Reopen();
    EXPECT_EQ(Add("n"), "n#3");
}

INSTANTIATE_TEST_SUITE_P(Stores, NumberedSubNodesTest, ::testing::ValuesIn(StoreKindsOfThisBuild()), KindName);

class NumberedSqliteSubNodesTest : public NumberedSubNodesTest {};

TEST_P(NumberedSqliteSubNodesTest, GiveBackNamesFreedBehindTheStoresBack) {
    Make("/", "p");
    for (const char* got : {"n", "n#2", "n#3", "n#4"}) EXPECT_EQ(Add("n"), got);

    // A batch that took n#5 and n#6 is rolled back.
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    EXPECT_EQ(Add("n"), "n#5");
    EXPECT_EQ(Add("n"), "n#6");
    std::string error;
    ASSERT_TRUE(ReleaseDiscardingBatch(kWorkspaceStore, &error)) << error;
    EXPECT_EQ(Add("n"), "n#5");

    // Rows deleted, or renamed, by other statements on the connection.
    ExecOnConnection("DELETE FROM node WHERE name = CAST('n#3' AS BLOB)");
    EXPECT_EQ(Add("n"), "n#3");
    ExecOnConnection("UPDATE node SET name = CAST('m' AS BLOB) WHERE name = CAST('n#2' AS BLOB)");
    EXPECT_EQ(Add("n"), "n#2");
    EXPECT_EQ(Add("n"), "n#6");
}

INSTANTIATE_TEST_SUITE_P(Stores, NumberedSqliteSubNodesTest, ::testing::Values(StoreKind::Sqlite), KindName);

}  // namespace
}  // namespace geo2d::nodestore::testing
