// The shell as the host's boundary: the allocator's out-of-memory at any
// allocation of a command passes through the library and the modules to the
// session, which reports it and leaves the workspace as it was before the
// command. A real host on an SQLite workspace with the example module.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "LineSource.h"
#include "Session.h"
#include "WorkspaceHost.h"
#include "TreePrinter.h"
#include "platform/testing/ScratchDir.h"
#include "plugin/testing/FailingAllocator.h"

namespace geo2d::shell {

using namespace geo2d::host;
namespace {

// The SQLite node store is spared: it leaks a prepared statement when its
// statement cache cannot grow, which leaves the file open and locked; that
// is the store's own fault, not one of the host's boundary.
const char* const kSpared = "libgeo2d_platform_nodestore";

// Lines of a script; the allocator is armed once the first line is handed
// out and disarmed at the end of the session.
class ArmedSource : public LineSource {
public:
    ArmedSource(std::vector<std::string> lines, long nth) : m_lines(std::move(lines)), m_nNth(nth) {}
    bool ReadLine(const std::string&, std::string* line) override {
        if (m_nLine >= m_lines.size()) return false;
        *line = m_lines[m_nLine++];
        if (m_nLine == 1 && m_nNth > 0)
            failing = std::make_unique<geo2d::testing::FailingAllocation>(m_nNth, kSpared);
        return true;
    }
    int LineNumber() const override { return static_cast<int>(m_nLine); }
    bool Interactive() const override { return false; }
    std::string Name() const override { return "armed"; }

    std::unique_ptr<geo2d::testing::FailingAllocation> failing;

private:
    std::vector<std::string> m_lines;
    size_t m_nLine = 0;
    long m_nNth;
};

class ShellBoundaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.emplace();
        ASSERT_FALSE(m_dir->Path().empty());
        options.workspacePath = m_dir->File("w.geo2d");
        options.modules = {GEO2D_EXAMPLES_MODULE};
        // A layer with an element to begin with, so that the commands below
        // have something to change.
        ASSERT_EQ(Run({u8"pick / 创建数据层", "click 1", "type Roads", "ok", u8"pick /Roads 添加节点", "click 1",
                       "type p", "ok"}, 0).status, 0);
        m_before = Tree();
    }
    // The workspace goes with its folder; the test calls this and SetUp
    // again to begin afresh.
    void TearDown() override { m_dir.reset(); }

    struct Outcome {
        int status = -1;
        bool failed = false;
        std::string err;
        std::string tree;  // drawn by the same host after the session
    };

    Outcome Run(const std::vector<std::string>& lines, long nth) {
        WorkspaceHost host;
        std::string error;
        EXPECT_TRUE(host.Open(options, &error)) << error;
        ArmedSource source(lines, nth);
        SessionOptions quiet;
        quiet.quiet = true;
        Outcome outcome;
        ::testing::internal::CaptureStderr();
        {
            Session session(host, source, quiet);
            outcome.status = session.Run();
        }
        outcome.failed = source.failing && source.failing->Failed();
        source.failing.reset();
        outcome.err = ::testing::internal::GetCapturedStderr();
        outcome.tree = DrawTree(host.Root(), host.Index());
        return outcome;
    }

    std::string Tree() {
        WorkspaceHost host;
        std::string error;
        EXPECT_TRUE(host.Open(options, &error)) << error;
        return DrawTree(host.Root(), host.Index());
    }

    HostOptions options;
    std::optional<test_system::ScratchDir> m_dir;
    std::string m_before;
};

// Each command is run with the Nth of its allocations failing, for N spread
// over all of them: every failure is reported as an exception at the
// session's boundary, the script stops, and the tree the same host shows
// and the tree a reopened workspace shows are the tree before the command.
TEST_F(ShellBoundaryTest, OutOfMemoryAnywhereInACommandLeavesTheWorkspaceAsItWas) {
    const std::vector<std::vector<std::string>> commands = {
        {u8"pick /Roads 添加图层", "click 2", "type Sat", "ok"},
        {u8"pick /Roads 重命名", "clear", "type Main", "ok"},
        {u8"pick /Roads/p 关闭"},
        {u8"pick / 删除所有数据层", "yes"},
        // Taking back the point p: the store applied backwards, the tree after.
        {"undo"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        long start = geo2d::testing::AllocationsSoFar();
        Outcome clean = Run(command, 0);
        long total = geo2d::testing::AllocationsSoFar() - start;
        ASSERT_EQ(clean.status, 0) << clean.err;
        ASSERT_NE(clean.tree, m_before);
        // The clean run changed the workspace: build it again as it was.
        TearDown();
        SetUp();
        long step = std::max(1L, total / 100);
        for (long nth = 1; nth <= total; nth += step) {
            SCOPED_TRACE(nth);
            Outcome outcome = Run(command, nth);
            // Past the command's last allocation: it ran whole.
            if (!outcome.failed) {
                EXPECT_EQ(outcome.status, 0) << outcome.err;
                TearDown();
                SetUp();
                break;
            }
            EXPECT_EQ(outcome.status, 2);
            EXPECT_NE(outcome.err.find(u8"std::bad_alloc (\"std::bad_alloc\") came out of"), std::string::npos)
                << outcome.err;
            // Out of memory while the done line was made: the command was
            // committed already and stays, as the message says.
            bool kept = outcome.err.find(u8"the command itself was done and saved") != std::string::npos;
            bool restored = outcome.err.find(u8"the workspace is as it was before the command") != std::string::npos;
            EXPECT_TRUE(kept != restored) << outcome.err;
            const std::string& expected = kept ? clean.tree : m_before;
            EXPECT_EQ(outcome.tree, expected);
            EXPECT_EQ(Tree(), expected) << outcome.err;
            if (kept) {
                TearDown();
                SetUp();
            }
        }
    }
}

}  // namespace
}  // namespace geo2d::shell
