// undo, redo and history end to end: the real binary, what it prints, the
// workspace file between runs, and a shell killed in the middle of an undo.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

// The text ends in a newline, so calls can be joined into one script. Each call becomes one
// recorded command, which is what the history numbers below count.
std::string CreateLayer(const std::string& name) { return u8"pick / 创建数据层\nclick 1\ntype " + name + "\nok\n"; }

class ShellUndoTest : public ::testing::Test {
protected:
    // Each call names the same file in `dir`, so every Run within a test is a fresh shell
    // reopening what the previous one left.
    std::vector<std::string> Args(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--workspace", dir.Path("w.geo2d")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Only for scripts that must succeed. The check is an EXPECT, so a failed run is reported and
    // its result still comes back; tests of refusals call RunShell directly.
    ShellResult Run(const std::string& script, std::vector<std::string> more = {}) {
        ShellResult result = RunShell(Args(more), script);
        EXPECT_EQ(result.status, 0) << result.err << "\n" << result.out;
        return result;
    }
    std::string Tree() { return Run("tree\n", {"--quiet"}).out; }

    TempDir dir;
};

TEST_F(ShellUndoTest, ADeletionUndoneAndRedoneAcrossRestarts) {
    // Three commands adding #1 Roads, #2 Bridge and #3 Sat, so the deletion that follows is
    // command 4 and removes 3 objects.
    Run(CreateLayer("Roads") + u8"pick /Roads 添加节点\nclick 1\ntype Bridge\nok\n" + CreateLayer("Sat"));
    const std::string full = Tree();
    ShellResult deleted = Run(u8"pick / 删除所有数据层\nyes\n");
    EXPECT_NE(deleted.out.find(u8"done: 删除所有数据层 on #0 /; removed 3 objects\n"), std::string::npos) << deleted.out;

    // Undo and tree share one shell here, so the restored tree must follow the message directly.
    // The Tree() after it asks a new process, which can only know the undo from the file.
    ShellResult undone = Run("undo\ntree\n");
    EXPECT_NE(undone.out.find(u8"undone 4: 删除所有数据层 on #0 /; removed 3 objects\n" + full), std::string::npos)
        << undone.out;
    EXPECT_EQ(Tree(), full);

    ShellResult history = Run("history\n");
    const std::string expected = u8"history: 4 commands kept (at most 1000)\n"
                                 u8"  1  can undo  创建数据层 on #0 /; added #1 /Roads\n"
                                 u8"  2  can undo  添加节点 on #1 /Roads; added #2 /Roads/Bridge\n"
                                 u8"  3  can undo  创建数据层 on #0 /; added #3 /Sat\n"
                                 u8"  ── here: undo takes back 3, redo brings back 4\n"
                                 u8"  4  can redo  删除所有数据层 on #0 /; removed 3 objects\n";
    EXPECT_EQ(history.out, expected);

    ShellResult redone = Run("redo\n");
    EXPECT_EQ(redone.out, u8"redone 4: 删除所有数据层 on #0 /; removed 3 objects\n");
    EXPECT_EQ(Tree(), u8"#0 二维图层  [二维图层根结点] visible\n");
    // Takes back all four commands, the creations included. The tree looks the same as after the
    // redo, but now because nothing was ever added.
    Run("undo 4\n", {"--quiet"});
    EXPECT_EQ(Tree(), u8"#0 二维图层  [二维图层根结点] visible\n");
    // A new command drops what could have been redone.
    Run(CreateLayer("New"));
    ShellResult after = Run("history\n");
    // The four undone commands are gone and only the creation of New remains.
    EXPECT_NE(after.out.find(u8"history: 1 command kept"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find(u8"redo brings back nothing"), std::string::npos);
}

TEST_F(ShellUndoTest, RefusalsSayWhyAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string script, message;
    };
    // The order matters, as the cases with Args() share one file. "undo 2" fails because A is the
    // only command, yet A stays; B is then created and undone, so "redo 2" finds just one to bring
    // back.
    const Case cases[] = {
        {Args(), "undo\n", u8"error: nothing to undo"},
        {Args(), "redo\n", u8"error: nothing to redo"},
        {Args(), "undo 0\n", u8"undo takes: an optional number of commands"},
        {Args(), CreateLayer("A") + "undo 2\n", u8"error: only 1 command can be undone (history lists them)"},
        {Args(), CreateLayer("B") + "undo\nredo 2\n", u8"error: only 1 command can be redone"},
        {{"--memory"}, "history\n", u8"an in-memory workspace keeps no history of its commands"},
        {{"--memory"}, CreateLayer("A") + "undo\n", u8"(undo needs a workspace file)"},
        {Args({"--undo-limit", "0"}), "tree\n", u8"--undo-limit needs a whole number of at least 1"},
    };
    for (const Case& c : cases) {
        ShellResult result = RunShell(c.args, c.script);
        EXPECT_EQ(result.status, 2) << c.script;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << "\n" << result.err;
    }
    // What the refused scripts left: A still done, B still undone.
    EXPECT_EQ(Run("history\n").out, u8"history: 2 commands kept (at most 1000)\n"
                                    u8"  1  can undo  创建数据层 on #0 /; added #1 /A\n"
                                    u8"  ── here: undo takes back 1, redo brings back 2\n"
                                    u8"  2  can redo  创建数据层 on #0 /; added #2 /B\n");
    // Position 0 means the output begins with this header.
    EXPECT_EQ(Run("history\n", {"--undo-limit", "1"}).out.find(u8"history: 2 commands kept (at most 1)"), 0u)
        << "the bound trims at the next recorded command, not at a look";
}

// Killed at any moment of an undo, the reopened workspace is the one from
// before it or the one after it, and the history agrees with the tree.
TEST_F(ShellUndoTest, AShellKilledDuringAnUndoLeavesOneOrTheOther) {
    // Large enough that an undo takes a while after the shell has started.
    const int kLayers = 600;
    std::string build;
    for (int i = 0; i < kLayers; ++i) build += CreateLayer("L" + std::to_string(i));
    // This records 601 commands, 600 creations and the deletion, which stays under the default
    // bound of 1000. With kLayers above 999 the oldest would be trimmed and the count expected
    // below would be wrong.
    Run(build + u8"pick / 删除所有数据层\nyes\n", {"--quiet"});
    const std::string empty = u8"#0 二维图层  [二维图层根结点] visible\n";
    // Where the kill lands depends on the machine, so either outcome is accepted for each delay.
    for (int delayMs : {0, 10, 20, 30, 45, 60, 90, 150}) {
        {
            // The inner block ends this shell's life before Run opens the same file.
            ShellProcess shell(Args({"--quiet"}));
            shell.Send("undo");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            shell.Kill(SIGKILL);
        }
        ShellResult reopened = Run("tree\nhistory\n", {"--quiet"});
        // The deletion is listed as redoable only if the undo was recorded, so the history decides
        // which tree to expect.
        const bool undone = reopened.out.find(u8"can redo  删除所有数据层") != std::string::npos;
        if (undone) {
            EXPECT_EQ(Count(reopened.out, u8"[矢量图层] visible"), static_cast<size_t>(kLayers));
            // Puts the deletion back for the next round. Without it the next undo would take back
            // the last creation and leave 599 layers, while the deletion still showed as redoable.
            Run("redo\n", {"--quiet"});
        } else {
            EXPECT_EQ(reopened.out.find(empty), 0u) << reopened.out;
            EXPECT_NE(reopened.out.find(u8"here: undo takes back " + std::to_string(kLayers + 1)), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace geo2d::shell::testing
