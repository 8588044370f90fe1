// The workspace file under stress: a shell killed in the middle of a script
// loses no acknowledged command and leaves a consistent file; files that
// are not workspaces, are damaged, read-only or already open get a clear
// error and keep their bytes. The same on Windows, where a killed shell is
// terminated, except for the folder made read-only by its mode bits, which
// Windows does not have.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/testing/SmallStackThread.h"
#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

// The first column of the first row of sql, read by another program.
std::string Query(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

std::string IntegrityCheck(const std::string& path) { return Query(path, "PRAGMA integrity_check"); }

// Runs sql on the file as another program would (the damage of a test).
void Damage(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "") << sql;
    sqlite3_free(message);
    sqlite3_close(db);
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
        shell.Kill(kKillAtOnce);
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
        shell.Kill(kKillAtOnce);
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

// Damage only a close look finds: a file one byte short, and an index
// entry whose key no longer matches its row (the pages themselves sound).
TEST_F(RefusedFile, CutShortOrWithAnIndexAtOddsWithItsTable) {
    const std::string file = dir.Path("w.geo2d");
    std::string script;
    for (int i = 0; i < 60; ++i) script += CreateLayer("Layer" + std::to_string(i)) + "\n";
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, script).status, 0);
    const std::string sound = ReadFile(file);

    WriteFile(file, sound.substr(0, sound.size() - 1));
    ExpectRefused(file, "not a whole number of 4096-byte pages: it was cut short");

    WriteFile(file, sound);
    const size_t page = std::stoul(Query(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'node_by_name'"));
    std::string bytes = sound;
    const size_t at = bytes.find("Layer17", (page - 1) * 4096);
    ASSERT_LT(at, page * 4096);
    bytes[at + 6] = '9';
    WriteFile(file, bytes);
    ExpectRefused(file, "the index node_by_name disagrees with the table node");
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

// The rows of a small workspace: 1 the top node, 2 the layer root's node,
// 3 /Roads, 4 its element p, 5 its layer Sub. Columns are let go of NOT NULL
// first, as another program could have done, so that NULLs can be stored.
struct DamageCase {
    const char* name;
    const char* sql;
    const char* reason;
};

// A case is shown by its name, never as the bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamage[] = {
    {"RealOrder", "UPDATE node SET ord = 1.5 WHERE id = 5", "node row 5: its order is the real 1.5, not a whole number"},
    {"TextOrder", "UPDATE node SET ord = 'first' WHERE id = 5", "node row 5: its order is the text \"first\""},
    {"BlobOrder", "UPDATE node SET ord = x'01' WHERE id = 5", "node row 5: its order is the bytes"},
    {"NullOrder", "UPDATE node SET ord = NULL WHERE id = 5", "node row 5: its order is NULL"},
    {"OrderZero", "UPDATE node SET ord = 0 WHERE id = 5", "node row 5 (\"Sub\"): its order 0 is not above 0"},
    {"ParentNowhere", "UPDATE node SET parent = 99 WHERE id = 3", "node row 3 (\"Roads\"): its parent 99 is no node"},
    {"OwnParent", "UPDATE node SET parent = 5 WHERE id = 5", "node row 5 (\"Sub\") is its own parent"},
    {"TwoNodeCycle", "UPDATE node SET parent = 5 WHERE id = 3", "node rows 3, 5 form a cycle of parents"},
    {"NullParent", "UPDATE node SET parent = NULL WHERE id = 4", "node row 4: its parent is NULL"},
    {"TextParent", "UPDATE node SET parent = 'Roads' WHERE id = 4", "node row 4: its parent is the text"},
    {"NullName", "UPDATE node SET name = NULL WHERE id = 4", "node row 4: its name is NULL"},
    {"IntegerName", "UPDATE node SET name = 7 WHERE id = 4", "node row 4: its name is the whole number 7"},
    {"NullValue", "UPDATE value SET value = NULL WHERE node = 4 AND name = CAST('host:type' AS BLOB)",
     "its value is NULL"},
    {"UnknownKind", "UPDATE value SET value = CAST('gadget' AS BLOB) WHERE node = 5 AND name = CAST('host:kind' AS BLOB)",
     u8"at \"/二维图层/Roads/Sub\": its host:kind is \"gadget\", neither \"layer\" nor \"element\""},
    {"NoKind", "DELETE FROM value WHERE node = 4 AND name = CAST('host:kind' AS BLOB)", "it has no host:kind"},
    {"RootNodeMissing", "DELETE FROM node WHERE id = 2; UPDATE node SET sub_count = 0 WHERE id = 1",
     "node row 3 (\"Roads\"): its parent 2 is no node"},
    {"RootNodeInACycle", "UPDATE node SET parent = 5 WHERE id = 2", "form a cycle of parents"},
    // Ids far beyond the number of rows cost no room for that many.
    {"FarOffNodeId", "UPDATE node SET id = 1099511627776 WHERE id = 5",
     "(\"host:kind\"): its node 5 is no node"},
    {"FarOffValueId", "UPDATE value SET id = 1099511627776, node = 99 WHERE node = 4 AND name = CAST('host:kind' AS BLOB)",
     "value row 1099511627776 (\"host:kind\"): its node 99 is no node"},
};

class DamagedWorkspace : public ::testing::TestWithParam<DamageCase> {};

// Opening never loops, never drops a row silently and never writes: each
// damage is refused with its row and check named, and the file keeps its
// bytes (no fresh root either when the root's node is gone).
TEST_P(DamagedWorkspace, IsRefusedNamingTheRowAndLeftAsItWas) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    const std::string script = CreateLayer("Roads") + u8"\npick /Roads 添加节点\nclick 1\ntype p\nok\n" +
                               u8"pick /Roads 添加图层\nclick 1\ntype Sub\nok\n";
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, script).status, 0);
    Damage(file, std::string("PRAGMA writable_schema = ON;"
                             "UPDATE sqlite_schema SET sql = replace(sql, ' NOT NULL', '') WHERE name IN ('node', 'value');"));
    Damage(file, GetParam().sql);
    const std::string before = ReadFile(file);
    ShellResult result = RunShell({"--workspace", file}, "tree\n", 30);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("is damaged and was not opened"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(file), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedWorkspace, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// --check names every problem and writes nothing; --recover saves what
// can be placed, the cut-off subtree under the layer of orphans, ids kept.
TEST(ShellWorkspaceFile, CheckReportsEveryProblemAndRecoverSavesWhatCanBePlaced) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d"), saved = dir.Path("saved.geo2d");
    const std::string script = CreateLayer("Roads") + u8"\npick /Roads 添加节点\nclick 1\ntype p\nok\n" +
                               u8"pick /Roads 添加图层\nclick 1\ntype Sub\nok\n" + CreateLayer("Rivers") + "\n";
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, script).status, 0);
    const std::string sound = ReadFile(file);
    ShellResult check = RunShell({"--check", file}, "");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "the workspace \"" + file + "\" is sound: 4 objects below the layer root\n");
    EXPECT_EQ(ReadFile(file), sound);

    // Roads and Sub made each other's parents; p's record spoilt.
    Damage(file, "UPDATE node SET parent = 5 WHERE id = 3;"
                 "DELETE FROM value WHERE node = 4 AND name = CAST('host:kind' AS BLOB)");
    const std::string damaged = ReadFile(file);
    check = RunShell({"--check", file}, "");
    EXPECT_EQ(check.status, 1);
    for (const char* problem : {"node rows 3, 5 form a cycle of parents", "3 nodes are not reached from the top node",
                                "node row 4 (\"p\") at \"/Roads/p\": it has no host:kind"})
        EXPECT_NE(check.out.find(problem), std::string::npos) << problem << "\n" << check.out;
    EXPECT_EQ(ReadFile(file), damaged);

    ShellResult recovered = RunShell({"--recover", file, saved}, "");
    EXPECT_EQ(recovered.status, 0) << recovered.out;
    EXPECT_NE(recovered.out.find("2 objects kept in place, 1 object placed under the layer \"recovered orphans\", "
                                 "1 node left out"),
              std::string::npos)
        << recovered.out;
    EXPECT_EQ(ReadFile(file), damaged);
    ShellResult reopened = RunShell({"--workspace", saved, "--quiet"}, "tree\n");
    EXPECT_EQ(reopened.status, 0) << reopened.err;
    EXPECT_EQ(reopened.out, u8"#0 二维图层  [二维图层根结点] visible\n"
                            u8"├─ #4 Rivers  [矢量图层] visible\n"
                            u8"└─ #5 recovered orphans  [矢量图层] visible\n"
                            u8"   └─ #1 Roads  [矢量图层] visible\n"
                            u8"      └─ #3 Sub  [矢量图层] visible\n");
    EXPECT_EQ(RunShell({"--check", saved}, "").status, 0);
    // Recovery writes a new file only.
    EXPECT_EQ(RunShell({"--recover", file, saved}, "").status, 1);
}

// Triggers another program left would fire inside the shell's own
// transactions (on the history during undo, on the nodes during an add):
// opening refuses the file naming them, --check lists them, and --recover
// writes a workspace without them.
TEST(ShellWorkspaceFile, ObjectsOfAnotherProgramInTheFileAreRefusedListedAndLeftOut) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d"), saved = dir.Path("saved.geo2d");
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, CreateLayer("Roads") + "\n").status, 0);
    Damage(file, "CREATE TRIGGER on_undo AFTER UPDATE ON undo_history BEGIN DELETE FROM value; END;"
                 "CREATE TRIGGER on_add AFTER INSERT ON node BEGIN UPDATE node SET sub_count = 7; END;"
                 "CREATE VIEW layers AS SELECT name FROM node");
    const std::string before = ReadFile(file);
    for (const char* script : {"undo\n", "pick / 创建数据层\nclick 1\ntype Sat\nok\n"}) {
        ShellResult opened = RunShell({"--workspace", file, "--quiet"}, script);
        EXPECT_EQ(opened.status, 1) << opened.err;
        EXPECT_NE(opened.err.find("the trigger \"on_add\" on \"node\" is not the workspace's own (another program"
                                  " added it); nor are 2 more objects of the file"),
                  std::string::npos)
            << opened.err;
        EXPECT_EQ(ReadFile(file), before);
    }
    ShellResult check = RunShell({"--check", file}, "");
    EXPECT_EQ(check.status, 1);
    for (const char* line : {"the trigger \"on_add\" on \"node\"", "the trigger \"on_undo\" on \"undo_history\"",
                             "the view \"layers\""})
        EXPECT_NE(check.out.find(std::string("  ") + line + " is not the workspace's own"), std::string::npos)
            << line << "\n" << check.out;
    ShellResult recovered = RunShell({"--recover", file, saved}, "");
    EXPECT_EQ(recovered.status, 0) << recovered.out;
    EXPECT_EQ(Query(saved, "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')"), "0");
    EXPECT_EQ(RunShell({"--workspace", saved, "--quiet"}, "tree\n").out,
              u8"#0 二维图层  [二维图层根结点] visible\n└─ #1 Roads  [矢量图层] visible\n");
    EXPECT_EQ(ReadFile(file), before);
}

// A chain of layers 10^5 deep under /Roads, written as the shell writes
// layers, with the type of /Roads.
void GrowChain(const std::string& file, int depth) {
    const std::string d = std::to_string(depth);
    Damage(file, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + d + ")"
                 " INSERT INTO node(id, parent, ord, name, alias, last_ord, sub_count)"
                 " SELECT 1000 + i, CASE WHEN i = 1 THEN 3 ELSE 999 + i END,"
                 " CASE WHEN i = 1 THEN (SELECT last_ord + 1 FROM node WHERE id = 3) ELSE 1 END,"
                 " CAST('d' AS BLOB), CAST('' AS BLOB), i < " + d + ", i < " + d + " FROM n;"
                 "UPDATE node SET last_ord = last_ord + 1, sub_count = sub_count + 1 WHERE id = 3;"
                 "INSERT INTO value(node, name, value) SELECT n.id, CAST(k.name AS BLOB),"
                 " CASE k.name WHEN 'host:kind' THEN CAST('layer' AS BLOB)"
                 " WHEN 'host:type' THEN (SELECT value FROM value WHERE node = 3 AND name = CAST('host:type' AS BLOB))"
                 " WHEN 'host:visible' THEN CAST('1' AS BLOB) ELSE CAST('d' || n.id AS BLOB) END"
                 " FROM node n, (SELECT 'host:kind' AS name UNION ALL SELECT 'host:type' UNION ALL"
                 " SELECT 'host:object' UNION ALL SELECT 'host:display' UNION ALL SELECT 'host:visible') k"
                 " WHERE n.id > 1000;");
}

// Reopening walks the rows with a stack of its own, not the thread's.
TEST(ShellWorkspaceFile, ADeepWorkspaceOpensOnASmallStack) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, CreateLayer("Roads") + "\n").status, 0);
    const int depth = 100000;
    GrowChain(file, depth);
    SetShellStackLimit(geo2d::test_system::kSmallStack);
    ShellResult result = RunShell({"--workspace", file, "--quiet"}, "store #" + std::to_string(depth + 1) + "\n");
    SetShellStackLimit(0);
    // Opened, answered and closed again, on that stack.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("damaged"), std::string::npos) << result.err;
    // A script is told nothing of how far opening has come.
    EXPECT_EQ(result.err.find("opening the workspace"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("host:display\" = \"d" + std::to_string(1000 + depth) + "\""), std::string::npos)
        << result.out.substr(0, 2000) << result.err;
}

// Linux only: under Wine the console host of a recovery killed in the middle
// can outlive it and hold the test's output open, so that the test runner
// waits on it; the making of NEW under its temporary name is the same code
// on both systems, and the kills of a shell making its workspace run on both.
#if !defined(_WIN32)
// Recovery writes NEW whole or not at all: killed at any moment, it leaves
// either no NEW (and the next recovery makes it) or one that holds every
// object and checks sound.
TEST(ShellWorkspaceFile, ARecoveryKilledAtAnyMomentLeavesNoHalfWrittenWorkspace) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, CreateLayer("Roads") + "\n").status, 0);
    const int depth = 5000;
    GrowChain(file, depth);
    const std::string whole = "the workspace \"%\" is sound: " + std::to_string(depth + 1) + " objects below the layer root\n";
    // The kills are spread over the time a whole recovery takes, and a little beyond.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunShell({"--recover", file, dir.Path("timed.geo2d")}, "").status, 0);
    const long long whileUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    int absent = 0, made = 0;
    for (int i = 0; i < 24; ++i) {
        const std::string saved = dir.Path("saved" + std::to_string(i) + ".geo2d");
        const long long afterUs = whileUs * 6 * i / 5 / 23;
        {
            ShellProcess recovery({"--recover", file, saved});
            usleep(static_cast<useconds_t>(afterUs));
            recovery.Kill(kKillAtOnce);
        }
        struct stat st;
        if (stat(saved.c_str(), &st) != 0) {
            ++absent;
            ShellResult again = RunShell({"--recover", file, saved}, "");
            ASSERT_EQ(again.status, 0) << "killed after " << afterUs << " us: " << again.out;
        } else {
            ++made;
        }
        ShellResult check = RunShell({"--check", saved}, "");
        std::string expected = whole;
        expected.replace(expected.find('%'), 1, saved);
        EXPECT_EQ(check.out, expected) << "killed after " << afterUs << " us";
    }
    // Both ends of the race were reached.
    EXPECT_GT(absent, 0);
    EXPECT_GT(made, 0);
}
#endif

#if !defined(_WIN32)
// The names in a folder, sorted, one a line.
std::string ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += name + "\n";
    return listing;
}

// Leaves sql's change in the write-ahead log, not moved into the file.
void ChangeInTheLog(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string all = "PRAGMA wal_autocheckpoint=0; " + sql;
    EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A workspace on a read-only medium (here: a read-only file in a read-only
// folder, which Windows, without a folder's mode bits, cannot make) is
// checked and recovered, read as it is: no file appears beside
// it and its bytes stay. A log beside it that cannot be read is reported,
// what it holds left out, and the check then does not call it sound.
TEST(ShellWorkspaceFile, AWorkspaceOnAReadOnlyMediumIsCheckedAndRecovered) {
    TempDir dir;
    const std::string medium = dir.Path("medium"), file = medium + "/w.geo2d";
    ASSERT_EQ(mkdir(medium.c_str(), 0755), 0);
    ASSERT_EQ(RunShell({"--workspace", file, "--quiet"}, CreateLayer("Roads") + "\n").status, 0);
    for (bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "with a log" : "without a log");
        ASSERT_EQ(chmod(medium.c_str(), 0755), 0);
        if (withLog) ChangeInTheLog(file, "UPDATE node SET parent = 99 WHERE id = 3");
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        ASSERT_EQ(chmod(medium.c_str(), 0555), 0);
        const std::string before = ReadFile(file), listing = ListFolder(medium);
        ShellResult check = RunShell({"--check", file}, "");
        const std::string unread = "the write-ahead log \"" + file + "-wal\" beside it was not read";
        if (withLog) {
            EXPECT_EQ(check.status, 1) << check.out;
            EXPECT_NE(check.out.find("has 1 problem:\n  " + unread), std::string::npos) << check.out;
        } else {
            EXPECT_EQ(check.status, 0) << check.out;
            EXPECT_EQ(check.out, "the workspace \"" + file + "\" is sound: 1 object below the layer root\n");
        }
        const std::string saved = dir.Path(withLog ? "saved-log.geo2d" : "saved.geo2d");
        ShellResult recovered = RunShell({"--recover", file, saved}, "");
        EXPECT_EQ(recovered.status, 0) << recovered.out;
        EXPECT_EQ(recovered.out.find(unread) != std::string::npos, withLog) << recovered.out;
        EXPECT_EQ(RunShell({"--workspace", saved, "--quiet"}, "tree\n").out,
                  u8"#0 二维图层  [二维图层根结点] visible\n└─ #1 Roads  [矢量图层] visible\n");
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(ListFolder(medium), listing);
    }
    ASSERT_EQ(chmod(medium.c_str(), 0755), 0);
}
#endif

// A new workspace appears whole or not at all: a shell killed in its first
// milliseconds leaves either no file or one the next shell opens.
TEST(ShellWorkspaceFile, AShellKilledWhileMakingItsWorkspaceLeavesNoHalfMadeFile) {
    TempDir dir;
    for (int i = 0; i < 30; ++i) {
        const std::string file = dir.Path("w" + std::to_string(i) + ".geo2d");
        {
            ShellProcess shell({"--workspace", file});
            usleep(static_cast<useconds_t>(250 * (i + 1)));
            shell.Kill(kKillAtOnce);
        }
        struct stat st;
        if (stat(file.c_str(), &st) != 0) continue;
        ShellResult reopened = RunShell({"--workspace", file, "--quiet"}, "tree\n");
        EXPECT_EQ(reopened.status, 0) << "killed after " << 250 * (i + 1) << " us: " << reopened.err;
        EXPECT_EQ(reopened.out, u8"#0 二维图层  [二维图层根结点] visible\n");
    }
}

// A workspace that cannot be made at all is refused with what is wrong,
// and nothing is left behind.
TEST_F(RefusedFile, NoNameOrAReadOnlyFolder) {
    ShellResult unnamed = RunShell({"--workspace", ""}, "tree\n");
    EXPECT_EQ(unnamed.status, 1);
    EXPECT_NE(unnamed.err.find("no file name was given"), std::string::npos) << unnamed.err;

#if !defined(_WIN32)
    const std::string folder = dir.Path("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    ShellResult locked = RunShell({"--workspace", folder + "/w.geo2d"}, "tree\n");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("the folder \"" + folder + "\" is read-only"), std::string::npos) << locked.err;
    EXPECT_NE(ReadFile(folder + "/w.geo2d").size(), 1u);
    EXPECT_EQ(access((folder + "/w.geo2d").c_str(), F_OK), -1);
#endif
}

}  // namespace
}  // namespace geo2d::shell::testing
