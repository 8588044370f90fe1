// The workspace file under stress: a shell killed in the middle of a script
// loses no acknowledged command and leaves a consistent file; files that
// are not workspaces, are damaged, read-only or already open get a clear
// error and keep their bytes.
#include <sqlite3.h>
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

std::string CreateLayer(const std::string& name) {
    return u8"pick / 创建数据层\nclick 1\ntype " + name + "\nok";
}

TEST(ShellWorkspaceFile, AKilledShellLosesNoAcknowledgedCommand) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    const int sent = 40;
    size_t acknowledged = 0;
    {
        ShellProcess shell({"--workspace", file});
        for (int i = 0; i < 5; ++i) {
            shell.Send(CreateLayer("First" + std::to_string(i)));
            ASSERT_TRUE(shell.WaitForOutput("done:", i + 1)) << shell.Out();
        }
        // A burst the shell is still working through when it is killed...
        for (int i = 0; i < sent; ++i) shell.Send(CreateLayer("Burst" + std::to_string(i)));
        shell.WaitForOutput("done:", 5 + sent / 2);
        shell.Kill(SIGKILL);
        acknowledged = Count(shell.Out(), "done:");
    }
    ASSERT_GE(acknowledged, 5u);
    EXPECT_EQ(IntegrityCheck(file), "ok");
    ShellResult reopened = RunShell({"--workspace", file, "--quiet"}, "tree\n");
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    for (size_t i = 0; i < acknowledged; ++i) {
        std::string name = i < 5 ? "First" + std::to_string(i) : "Burst" + std::to_string(i - 5);
        EXPECT_NE(reopened.out.find(" " + name + u8"  [矢量图层] visible"), std::string::npos) << name;
    }
    // ...and each command is there whole or not at all.
    EXPECT_EQ(reopened.out.find("no node"), std::string::npos) << reopened.out;
    EXPECT_LE(Count(reopened.out, u8"[矢量图层]"), static_cast<size_t>(5 + sent));
}

TEST(ShellWorkspaceFile, KilledInsideADialogTheCommandIsNotThere) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    {
        ShellProcess shell({"--workspace", file});
        shell.Send(CreateLayer("Kept"));
        ASSERT_TRUE(shell.WaitForOutput("done:", 1));
        shell.Send(u8"pick / 删除所有数据层");
        ASSERT_TRUE(shell.WaitForOutput(u8"确实要删除吗？", 1)) << shell.Out();
        shell.Kill(SIGKILL);
    }
    EXPECT_EQ(IntegrityCheck(file), "ok");
    ShellResult reopened = RunShell({"--workspace", file, "--quiet"}, "tree\n");
    EXPECT_NE(reopened.out.find(u8"└─ #1 Kept  [矢量图层] visible"), std::string::npos) << reopened.out;
}

class RefusedFile : public ::testing::Test {
protected:
    // Runs a shell on the file; it must refuse it with `reason` and leave
    // every byte as it was.
    void ExpectRefused(const std::string& file, const std::string& reason) {
        const std::string before = ReadFile(file);
        ShellResult result = RunShell({"--workspace", file}, "tree\n");
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(file), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadFile(file), before);
    }

    TempDir dir;
};

TEST_F(RefusedFile, NotAWorkspaceOrDamaged) {
    const std::string garbage = dir.Path("garbage.geo2d");
    WriteFile(garbage, std::string(3000, 'x'));
    ExpectRefused(garbage, "not a workspace");

    const std::string other = dir.Path("other.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ExpectRefused(other, "not a workspace");

    // A real workspace whose pages were overwritten in the middle.
    const std::string damaged = dir.Path("damaged.geo2d");
    std::string script;
    for (int i = 0; i < 60; ++i) script += CreateLayer("Layer" + std::to_string(i)) + "\n";
    ASSERT_EQ(RunShell({"--workspace", damaged, "--quiet"}, script).status, 0);
    std::string bytes = ReadFile(damaged);
    ASSERT_GT(bytes.size(), 8192u);
    for (size_t i = bytes.size() / 2; i < bytes.size() - 100; i += 97) bytes[i] = static_cast<char>(0xA5);
    WriteFile(damaged, bytes);
    ExpectRefused(damaged, "corrupt");
}

TEST_F(RefusedFile, ReadOnly) {
    const std::string file = dir.Path("w.geo2d");
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, CreateLayer("Roads") + "\n").status, 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ExpectRefused(file, "read-only");
}

TEST_F(RefusedFile, OpenInAnotherShell) {
    const std::string file = dir.Path("w.geo2d");
    ShellProcess first({"--workspace", file});
    first.Send(CreateLayer("Roads"));
    ASSERT_TRUE(first.WaitForOutput("done:", 1));
    ExpectRefused(file, "open in another process");
    // The first shell goes on undisturbed.
    first.Send("tree");
    ASSERT_TRUE(first.WaitForOutput(u8"└─ #1 Roads", 1)) << first.Out();
    EXPECT_EQ(first.Finish().status, 0);
}

// A workspace that cannot be made at all is refused with what is wrong,
// and nothing is left behind.
TEST_F(RefusedFile, NoNameOrAReadOnlyFolder) {
    ShellResult unnamed = RunShell({"--workspace", ""}, "tree\n");
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.err.find("no file name was given"), std::string::npos) << unnamed.err;

    const std::string folder = dir.Path("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    ShellResult locked = RunShell({"--workspace", folder + "/w.geo2d"}, "tree\n");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("the folder \"" + folder + "\" is read-only"), std::string::npos) << locked.err;
    EXPECT_NE(ReadFile(folder + "/w.geo2d").size(), 1u);
    EXPECT_EQ(access((folder + "/w.geo2d").c_str(), F_OK), -1);
}

}  // namespace
}  // namespace geo2d::shell::testing
