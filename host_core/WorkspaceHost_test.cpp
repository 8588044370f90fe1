// The host brought up on workspace files in process: a damaged one is
// refused whole and let go of, so that the same process can open another;
// reopening tells how far it has come.
#include "WorkspaceHost.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/nodestore/NodeStore.h"
#include "platform/testing/ScratchDir.h"

namespace geo2d::host {
namespace {

class HostOnFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    HostOptions Options(const std::string& name) {
        HostOptions options;
        options.workspacePath = m_folder.File(name);
        options.modules = {GEO2D_EXAMPLES_MODULE};
        return options;
    }

    test_system::ScratchDir m_folder;
};

TEST_F(HostOnFile, ARefusedWorkspaceIsLetGoOfAndAnotherOpens) {
    for (int open = 0; open < 2; ++open) {
        WorkspaceHost host;
        std::string error;
        size_t built = 0, ends = 0;
        HostOptions options = Options("a.geo2d");
        options.progress = [&](size_t, size_t done, size_t total) { built = done, ends += done == total; };
        ASSERT_TRUE(host.Open(options, &error)) << error;
        // Reopened, the workspace tells the end of building, with its root.
        EXPECT_EQ(ends, open == 0 ? 0u : 1u);
        EXPECT_EQ(built, 0u);
    }
    // The root's node made its own parent.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_folder.File("a.geo2d").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE node SET parent = id WHERE id = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    {
        WorkspaceHost host;
        std::string error;
        EXPECT_FALSE(host.Open(Options("a.geo2d"), &error));
        EXPECT_NE(error.find("node row 2 (\""), std::string::npos) << error;
        EXPECT_NE(error.find("is its own parent"), std::string::npos) << error;
        EXPECT_FALSE(geo2d::nodestore::IsMounted("_PxWorkSpace"));
    }
    WorkspaceHost host;
    std::string error;
    EXPECT_TRUE(host.Open(Options("b.geo2d"), &error)) << error;
}

}  // namespace
}  // namespace geo2d::host
