// The SQLite workspace file: exact round trips, the workspace marker,
// refusing files that are not ours or not sound without touching them, the
// lock against a second process, batches as transactions, and durability of
// every acknowledged change when the process is killed.
//
// One source for Linux and Windows. Where the two differ: a read-only file
// is one without write permission bits on Linux and one with the read-only
// attribute on Windows; the tests that need a second process (the lock
// against another program, a process that dies or is killed) make it with
// fork, which Windows does not have, and run on Linux only. The lock within
// one process is tested on both: on Windows a lock belongs to a file handle,
// not to a process, so a second connection meets it as another program's
// would.
#include "platform/nodestore/SqliteNodeStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/SqliteChangeLog.h"
#include "platform/nodestore/StoreRows.h"
#include "platform/nodestore/StoreThreads.h"
#include "pxnode/PxNode.h"

namespace geo2d::nodestore::testing {
namespace {

// The first column of the first row of sql on a connection of its own (a
// second program looking at the file), or "<error: ...>".
std::string RawQuery(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        result = "<error: cannot open>";
    } else {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            result = text ? reinterpret_cast<const char*>(text) : "";
        } else if (rc != SQLITE_DONE) {
            result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The SQLite this build links (the system's on Linux, the one built from
// third_party/sqlite3 on Windows) is the one whose header the store was
// compiled with, and has what the store and its change log rely on: the
// session extension and its pre-update hook for undo, a library safe
// between threads, and the defaults that make SQL behave the same on both.
TEST(SqliteLibrary, IsTheOneCompiledAgainstAndHasWhatTheStoreReliesOn) {
    EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
    EXPECT_STREQ(sqlite3_sourceid(), SQLITE_SOURCE_ID);
    for (const char* option : {"ENABLE_SESSION", "ENABLE_PREUPDATE_HOOK", "THREADSAFE=1", "DEFAULT_RECURSIVE_TRIGGERS",
                               "SECURE_DELETE", "LIKE_DOESNT_MATCH_BLOBS", "USE_URI"})
        EXPECT_EQ(sqlite3_compileoption_used(option), 1) << option;
    EXPECT_EQ(sqlite3_threadsafe(), 1);
}

class SqliteStoreTest : public ::testing::Test {
public:
    // A closed workspace file holding count nodes under /Bulk.
    void MakeWorkspace(int count) {
        MountOrFail();
        CPxNode top, bulk;
        top.OpenPath(kWorkspaceStore, "/");
        ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
        top.CreateSubNode("Bulk", bulk);
        for (int i = 0; i < count; ++i) {
            CPxNode node;
            bulk.CreateSubNode(("node" + std::to_string(i)).c_str(), node);
            node.SetValue("STATE", "visible", nullptr);
        }
        ASSERT_EQ(ReleasePlexor(kWorkspaceStore), 1);
        UnmountOrFail();
    }

protected:
    void TearDown() override { UnmountAll(); }

    bool Mount(std::string& error) { return MountSqliteStore(kWorkspaceStore, m_path, error); }
    void MountOrFail() {
        std::string error;
        ASSERT_TRUE(Mount(error)) << error;
    }
    void UnmountOrFail() {
        std::string error;
        ASSERT_TRUE(Unmount(kWorkspaceStore, &error)) << error;
    }
    ScratchDir m_dir;
    std::string m_path = m_dir.File("workspace.g2d");
};

// The same changes, in a file reopened afterwards and in memory, give the
// same tree: names, order (after removals and later additions), aliases,
// URLs and values.
TEST_F(SqliteStoreTest, ReopenedFileHoldsExactlyWhatTheMemoryStoreHolds) {
    auto build = [] {
        CPxNode top;
        ASSERT_GT(top.OpenPath(kWorkspaceStore, "/"), 0);
        for (const char* name : {"c", "a", "b"}) {
            CPxNode sub;
            ASSERT_GT(top.CreateSubNode(name, sub), 0);
            sub.SetAliasName((std::string("图层 ") + name).c_str());
        }
        CPxNode a, inner;
        a.OpenPath(kWorkspaceStore, "/a");
        for (const char* name : {"x", "y", "z"}) a.CreateSubNode(name, inner);
        inner.SetURL("http://example.invalid/z?q=1;2");
        inner.SetValue("STATE", "unvisible", nullptr);
        inner.SetValue("CheckChange", "false", nullptr);
        inner.SetValue("STATE", "visible", nullptr);
        CPlexor* store = AcquirePlexor(kWorkspaceStore);
        store->Remove("/b");
        store->Remove("/a/y");
        ReleasePlexor(kWorkspaceStore);
        top.CreateSubNode("b", inner);
        a.CreateSubNode("y", inner);
        inner.SetValue("'; --", "%_%", nullptr);
    };
    ASSERT_TRUE(MountMemoryStore(kWorkspaceStore));
    build();
    const std::string expected = DumpStore(kWorkspaceStore);
    UnmountOrFail();
    MountOrFail();
    build();
    UnmountOrFail();
    MountOrFail();
    EXPECT_EQ(DumpStore(kWorkspaceStore), expected);
    EXPECT_NE(expected.find("[/a/y]"), std::string::npos);
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
}

// Below the handle, texts are byte strings with lengths: NUL bytes and every
// byte value come back exactly.
TEST_F(SqliteStoreTest, EveryByteValueSurvivesTheFile) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string name = all;
    name.erase(name.find('/'), 1);
    const std::string big(1 << 20, '\xB4');
    NodeId node = kNoNode;
    {
        std::string error;
        auto store = SqliteNodeStore::Open(m_path, error);
        ASSERT_TRUE(store) << error;
        node = store->CreateSubNode(store->TopNode(), name);
        ASSERT_NE(node, kNoNode) << store->LastError();
        EXPECT_TRUE(store->SetAlias(node, all));
        EXPECT_TRUE(store->SetValue(node, all, big));
        EXPECT_TRUE(store->SetValue(node, std::string("a\0b", 3), std::string("\0\0", 2)));
        EXPECT_TRUE(store->SetValue(node, std::string("a", 1), ""));
    }
    std::string error;
    auto store = SqliteNodeStore::Open(m_path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->FindSubNode(store->TopNode(), name), node);
    std::string alias, value;
    EXPECT_TRUE(store->GetAlias(node, alias));
    EXPECT_EQ(alias, all);
    EXPECT_TRUE(store->GetValue(node, all, value));
    EXPECT_EQ(value, big);
    EXPECT_TRUE(store->GetValue(node, std::string("a\0b", 3), value));
    EXPECT_EQ(value, std::string("\0\0", 2));
    EXPECT_TRUE(store->GetValue(node, "a", value));
    EXPECT_EQ(value, "");
    std::vector<std::string> names;
    EXPECT_TRUE(store->GetValueNames(node, names));
    EXPECT_EQ(names, (std::vector<std::string>{all, std::string("a\0b", 3), "a"}));
}

// A trigger planted on the store's connection (a file may not hold one)
// makes the second step of a compound change fail: creating a sub-node
// (count and order key bumped, then the insert refused) and removing a
// subtree (values deleted, then the nodes refused) must each leave the
// store exactly as it was.
TEST_F(SqliteStoreTest, ACompoundChangeThatFailsHalfwayLeavesNothingBehind) {
    MountOrFail();
    CPxNode top, layer, pinned;
    top.OpenPath(kWorkspaceStore, "/");
    top.CreateSubNode("Layer", layer);
    layer.CreateSubNode("pinned", pinned);
    pinned.SetValue("STATE", "visible", nullptr);
    layer.SetValue("STATE", "visible", nullptr);
    UnmountOrFail();
    MountOrFail();
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TEMP TRIGGER refuse_insert BEFORE INSERT ON main.node WHEN NEW.name = CAST('bad' AS BLOB)"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON main.node WHEN OLD.name = CAST('pinned' AS BLOB)"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    const std::string before = DumpStore(kWorkspaceStore);
    top.OpenPath(kWorkspaceStore, "/");
    CPxNode child;
    EXPECT_EQ(top.CreateSubNode("bad", child), 0);
    EXPECT_EQ(FindStore(kWorkspaceStore)->LastError(), "refused");
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    EXPECT_EQ(store->Remove("/Layer"), 0);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_EQ(DumpStore(kWorkspaceStore), before);
    EXPECT_EQ(top.GetSubNodeNum(1), 1);
    // The next sub-node still comes last.
    EXPECT_GT(top.CreateSubNode("Next", child), 0);
    CString name;
    top.FirstSubNode(name);
    top.NextSubNode(name);
    EXPECT_EQ(name, "Next");
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
}

// A subtree leaves in one statement, its values with it, and its parent
// counts one sub-node less; a leaf the same. The file itself never gains
// the connection's own trigger.
TEST_F(SqliteStoreTest, RemovingASubtreeTakesItsValuesAndLowersItsParentsCount) {
    MountOrFail();
    CPxNode top, kept, a, b, c, leaf;
    top.OpenPath(kWorkspaceStore, "/");
    top.CreateSubNode("kept", kept);
    kept.SetValue("STATE", "visible", nullptr);
    top.CreateSubNode("a", a);
    a.CreateSubNode("b", b);
    b.CreateSubNode("c", c);
    top.CreateSubNode("leaf", leaf);
    for (CPxNode* node : {&a, &b, &c, &leaf}) node->SetValue("STATE", "unvisible", nullptr);
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    EXPECT_EQ(store->Remove("/a"), 1);
    EXPECT_EQ(store->Remove("/leaf"), 1);
    EXPECT_EQ(store->Remove("/a"), 0);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_EQ(top.GetSubNodeNum(1), 1);
    CString value;
    for (CPxNode* node : {&a, &b, &c, &leaf}) EXPECT_EQ(node->GetValue("STATE", value), 0);
    EXPECT_FALSE(FindStore(kWorkspaceStore)->Remove(999999));
    EXPECT_EQ(FindStore(kWorkspaceStore)->LastError(), "no such node");
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "SELECT count(*) FROM value"), "1");
    EXPECT_EQ(RawQuery(m_path, "SELECT count(*) FROM node"), "2");
    EXPECT_EQ(RawQuery(m_path, "SELECT sub_count FROM node WHERE id = 1"), "1");
    EXPECT_EQ(RawQuery(m_path, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"), "0");
    EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
}

// The first removal of a session may come in a batch that is dropped: the
// next one still takes the values along and counts the parent down.
TEST_F(SqliteStoreTest, RemovingAfterADroppedBatchStillTakesTheValues) {
    MountOrFail();
    CPxNode top, first, second;
    top.OpenPath(kWorkspaceStore, "/");
    top.CreateSubNode("first", first);
    top.CreateSubNode("second", second);
    second.SetValue("STATE", "visible", nullptr);
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    AcquirePlexor(kWorkspaceStore)->Remove("/first");
    ReleasePlexor(kWorkspaceStore);
    ASSERT_TRUE(ReleaseDiscardingBatch(kWorkspaceStore));
    EXPECT_EQ(top.GetSubNodeNum(1), 2);
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    EXPECT_EQ(store->Remove("/second"), 1);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_EQ(top.GetSubNodeNum(1), 1);
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "SELECT count(*) FROM value"), "0");
    EXPECT_EQ(RawQuery(m_path, "SELECT sub_count FROM node WHERE id = 1"), "1");
}

TEST_F(SqliteStoreTest, ANewPathGetsAFreshMarkedWorkspace) {
    MountOrFail();
    CPxNode top;
    ASSERT_GT(top.OpenPath(kWorkspaceStore, "/"), 0);
    EXPECT_EQ(top.GetSubNodeNum(1), 0);
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "PRAGMA application_id"), std::to_string(SqliteNodeStore::kApplicationId));
    EXPECT_EQ(RawQuery(m_path, "SELECT value FROM meta WHERE key = 'format'"), "geo2d-node-store");
    EXPECT_EQ(RawQuery(m_path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");

    std::string error;
    const std::string nowhere = m_dir.File("missing/workspace.g2d");
    EXPECT_FALSE(MountSqliteStore(kWorkspaceStore, nowhere, error));
    EXPECT_EQ(error, "cannot open the workspace \"" + nowhere + "\": the folder \"" + m_dir.File("missing") +
                         "\" does not exist");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing")));
}

// Changes the key of one entry of the index node_by_name in place: the pages
// stay sound, so only a comparison of the index with its table sees it.
void SpoilIndexEntry(const std::string& path) {
    const long page = std::stol(RawQuery(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'node_by_name'"));
    const long size = std::stol(RawQuery(path, "PRAGMA page_size"));
    std::string bytes = ReadFile(path);
    size_t at = bytes.find("node17", static_cast<size_t>((page - 1) * size));
    ASSERT_LT(at, static_cast<size_t>(page * size));
    bytes[at + 5] = '9';
    WriteFile(path, bytes);
}

// A new workspace is made whole beside its path and linked in: what a maker
// killed halfway left there is taken over, and a stranger's file is not.
// Linux links it in with a hard link and then syncs the folder; Windows has
// no sync of a folder and moves the file instead, written through to the
// disk. What is left to see afterwards is the same.
// A file that may not be written is opened to be checked as it is, however
// its name reads as a URI, and is never opened for use. Windows takes no
// '?' or ':' in a file's name.
TEST_F(SqliteStoreTest, AReadOnlyFileIsCheckedAsItIsWhateverItsName) {
    std::vector<std::string> names = {"plain.g2d", "a b#x%41&mode=rw.g2d", "%2e.g2d"};
#ifndef _WIN32
    names.insert(names.end(), {"a?mode=rw.g2d", "file:odd.g2d"});
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        m_path = m_dir.File(name);
        MakeWorkspace(5);
        using std::filesystem::perms;
        std::filesystem::permissions(m_path, perms::owner_write | perms::group_write | perms::others_write,
                                     std::filesystem::perm_options::remove);
        const std::string before = ReadFile(m_path);
        std::string error;
        {
            auto store = SqliteNodeStore::OpenToCheck(m_path, error);
            ASSERT_TRUE(store) << error;
            StoreRows rows;
            ASSERT_TRUE(store->ReadRows(rows, nullptr)) << store->LastError();
            EXPECT_EQ(rows.nodes.size(), 7u);
            EXPECT_EQ(store->FileProblems(10), std::vector<std::string>());
            EXPECT_EQ(store->UnreadLog(), "");
        }
        EXPECT_FALSE(SqliteNodeStore::Open(m_path, error));
        EXPECT_NE(error.find("the file is read-only"), std::string::npos) << error;
        EXPECT_EQ(ReadFile(m_path), before);
    }
}

TEST_F(SqliteStoreTest, ANewWorkspaceIsMadeBesideItsPathAndLinkedIn) {
    const std::string beside = m_path + ".new";
    WriteFile(beside, "a file of somebody else's");
    std::string error;
    EXPECT_FALSE(Mount(error));
    EXPECT_NE(error.find("is in the way of making the workspace"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(beside), "a file of somebody else's");
    EXPECT_FALSE(std::filesystem::exists(m_path));

    std::filesystem::remove(beside);
    RawExec(beside, "PRAGMA journal_mode=WAL");
    MountOrFail();
    UnmountOrFail();
    EXPECT_FALSE(std::filesystem::exists(beside));
    EXPECT_EQ(RawQuery(m_path, "SELECT value FROM meta WHERE key = 'format'"), "geo2d-node-store");
}

struct RefusalCase {
    const char* name;
    // Puts the file at path into the state to refuse.
    std::function<void(SqliteStoreTest&, const std::string& path)> prepare;
    // How the reason begins (the checker's details follow for a corrupt file).
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SqliteRefusalTest : public SqliteStoreTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each file is refused with its reason, and its bytes stay exactly as they
// were: nothing is written to a file before it has passed every check.
TEST_P(SqliteRefusalTest, IsRefusedWithAClearReasonAndLeftUntouched) {
    GetParam().prepare(*this, m_path);
    ASSERT_TRUE(std::filesystem::exists(m_path));
    const bool regular = std::filesystem::is_regular_file(m_path);
    const std::string before = regular ? ReadFile(m_path) : std::string();
    std::string error;
    EXPECT_FALSE(Mount(error));
    const std::string expected = "cannot open the workspace \"" + m_path + "\": " + GetParam().reason;
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(IsMounted(kWorkspaceStore));
    if (regular) {
        EXPECT_EQ(ReadFile(m_path), before);
    }
}

const RefusalCase kRefusals[] = {
    {"TextFile",
     [](SqliteStoreTest&, const std::string& path) { WriteFile(path, std::string(4096, 'x') + "\nnot a database\n"); },
     "it is not a workspace file"},
    {"EmptyFile", [](SqliteStoreTest&, const std::string& path) { WriteFile(path, ""); },
     "the file is empty, not a workspace"},
    {"Folder", [](SqliteStoreTest&, const std::string& path) { std::filesystem::create_directory(path); },
     "it is not a regular file"},
    {"OtherProgramsDatabase",
     [](SqliteStoreTest&, const std::string& path) {
         RawExec(path, "CREATE TABLE meta(key, value); INSERT INTO meta VALUES('format', 'geo2d-node-store');");
     },
     "it is an SQLite database of another program, not a workspace"},
    {"NewerFormat",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "UPDATE meta SET value = 99 WHERE key = 'version'");
     },
     "it was written by a newer version of this program (format 99)"},
    {"CorruptPages",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3000);
         std::string bytes = ReadFile(path);
         ASSERT_GT(bytes.size(), 8u * 4096);
         for (size_t i = 3 * 4096; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(i * 7);
         WriteFile(path, bytes);
     },
     // The checker's own words differ between SQLite's versions.
     "the file is corrupt ("},
    {"Truncated",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3000);
         std::string bytes = ReadFile(path);
         WriteFile(path, bytes.substr(0, bytes.size() / 2));
     },
     "the file is corrupt ("},
    {"CutByOneByte",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         std::string bytes = ReadFile(path);
         WriteFile(path, bytes.substr(0, bytes.size() - 1));
     },
     "the file is corrupt (it is "},
    // An index entry whose key no longer matches its row: the pages are
    // sound, so only a check that compares indexes with tables sees it.
    {"IndexDisagreesWithItsTable",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(30);
         SpoilIndexEntry(path);
     },
     "the file is corrupt ("},
    // What another program left in the schema would act inside the store's
    // own transactions: each object is named, the first of several (by type,
    // then name) with the number of the others.
    {"ForeignTrigger",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "CREATE TRIGGER spy AFTER INSERT ON node BEGIN DELETE FROM value; END");
     },
     "the trigger \"spy\" on \"node\" is not the workspace's own (another program added it)"},
    {"ForeignTableAndView",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "CREATE TABLE a_notes(x); CREATE VIEW b_names AS SELECT name FROM node;"
                       " CREATE INDEX c_by_alias ON node(alias)");
     },
     "the index \"c_by_alias\" on \"node\" is not the workspace's own (another program added it); nor are 2 more objects"},
    {"IndexOfOursNoLongerUnique",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "DROP INDEX node_by_name; CREATE INDEX node_by_name ON node(parent, name)");
     },
     "the index \"node_by_name\" on \"node\" is not as this program makes it (another program changed it)"},
    {"IndexOfOursDropped",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "DROP INDEX value_by_name");
     },
     "the index \"value_by_name\" on \"value\" of the workspace is missing (another program removed it)"},
    // A trigger may share its name with an index.
    {"TriggerNamedAsAnIndexOfOurs",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "DROP INDEX node_by_name;"
                       " CREATE TRIGGER node_by_name BEFORE INSERT ON node BEGIN UPDATE node SET sub_count = 7; END;"
                       " CREATE UNIQUE INDEX node_by_name ON node(parent, name)");
     },
     "the trigger \"node_by_name\" on \"node\" is not the workspace's own (another program added it)"},
    // The schema names what was done better than the failure to read it.
    {"TableOfOursRenamed",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "ALTER TABLE node RENAME TO nodes");
     },
     "the index \"node_by_name\" on \"nodes\" is not as this program makes it (another program changed it)"},
    {"HistoryTableWithAnotherColumn",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, std::string(SqliteChangeLog::TableStatement()) + "; ALTER TABLE undo_history ADD COLUMN extra");
     },
     "the table \"undo_history\" is not as this program makes it (another program changed it)"},
    {"TableOfOursWithAnotherColumn",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         RawExec(path, "ALTER TABLE value ADD COLUMN extra DEFAULT 1");
     },
     "the table \"value\" is not as this program makes it (another program changed it)"},
    // What making a workspace in place left behind when it was killed
    // before its first transaction.
    {"HalfMadeWorkspace", [](SqliteStoreTest&, const std::string& path) { RawExec(path, "PRAGMA journal_mode=WAL"); },
     "it is an empty SQLite database with no workspace in it"},
    {"ReadOnly",
     [](SqliteStoreTest& test, const std::string& path) {
         test.MakeWorkspace(3);
         // Windows: sets the read-only attribute.
         using std::filesystem::perms;
         std::filesystem::permissions(path, perms::owner_write | perms::group_write | perms::others_write,
                                      std::filesystem::perm_options::remove);
     },
     "the file is read-only"},
};

INSTANTIATE_TEST_SUITE_P(Files, SqliteRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes a table behind an index's back: the index is taken out of the
// schema, the change made without it, and the index put back as it was. Its
// pages stay sound, and only a comparison of the index with its table finds
// that they disagree.
void ChangeBehindIndex(const std::string& path, const std::string& index, const std::string& change) {
    const std::string where = " FROM sqlite_schema WHERE name = '" + index + "'";
    const std::string table = RawQuery(path, "SELECT tbl_name" + where);
    const std::string root = RawQuery(path, "SELECT rootpage" + where);
    const std::string sql = RawQuery(path, "SELECT sql" + where);
    ASSERT_FALSE(sql.empty());
    RawExec(path, "PRAGMA writable_schema=ON; DELETE" + where);
    RawExec(path, change);
    RawExec(path, "PRAGMA writable_schema=ON; INSERT INTO sqlite_schema VALUES('index', '" + index + "', '" + table +
                      "', " + root + ", '" + sql + "')");
}

struct IndexDamage {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    // How the one problem the reading finds begins.
    const char* problem;
};

void PrintTo(const IndexDamage& damage, std::ostream* out) { *out << damage.name; }

// Each way an index can disagree with its table, each index once.
const IndexDamage kIndexDamages[] = {
    {"AnEntryWithAnotherKey", SpoilIndexEntry, "the file is corrupt (the index node_by_name disagrees with the table node at row "},
    {"ARowWithAnotherKey",
     [](const std::string& path) {
         ChangeBehindIndex(path, "value_by_name", "UPDATE value SET name = x'4f54484552' WHERE id = 7");
     },
     "the file is corrupt (the index value_by_name disagrees with the table value at row 7)"},
    {"ARowWithNoEntry",
     [](const std::string& path) {
         ChangeBehindIndex(path, "node_by_order",
                           "UPDATE node SET sub_count = sub_count + 1 WHERE id = 2;"
                           " INSERT INTO node(parent, ord, name, alias) VALUES(2, 99, x'6c617465', x'')");
     },
     "the file is corrupt (the index node_by_order disagrees with the table node: 32 entries for 33 rows)"},
    {"AnEntryOfNoRow",
     [](const std::string& path) { ChangeBehindIndex(path, "value_by_name", "DELETE FROM value WHERE id = 9"); },
     "the file is corrupt (the index value_by_name disagrees with the table value at row 9)"},
    // A unique index holding one key twice is what a file whose table holds
    // two such rows would need to look sound.
    {"OneKeyTwice",
     [](const std::string& path) {
         RawExec(path, "DROP INDEX value_by_name; UPDATE value SET node = (SELECT node FROM value WHERE id = 4) WHERE id = 5;"
                       " CREATE INDEX value_by_name ON value(node, name)");
         RawExec(path, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'CREATE UNIQUE INDEX value_by_name"
                       " ON value(node, name)' WHERE name = 'value_by_name'");
     },
     "the file is corrupt (the index value_by_name disagrees with the table value: one key twice, at row 5)"},
};

class SqliteIndexDamageTest : public SqliteStoreTest, public ::testing::WithParamInterface<IndexDamage> {};

// Opened to have all its rows read, a store checks the file beside that
// reading, which reports the damage with the rows, naming it, and writes
// nothing. Where the platforms may differ: the SQLite of the Windows
// build counts each index's entries in its check of the pages as well, and
// so reports a row without an entry, or an entry of no row, from that check
// too; the system's SQLite on Linux leaves it to the comparison.
TEST_P(SqliteIndexDamageTest, ReadingTheRowsFindsIt) {
    MakeWorkspace(30);
    std::string error;
    {
        auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
        ASSERT_TRUE(store) << error;
        StoreRows rows;
        ASSERT_TRUE(store->ReadRows(rows, nullptr));
        EXPECT_EQ(rows.problems, std::vector<std::string>());
        EXPECT_EQ(rows.nodes.size(), 32u);
        EXPECT_EQ(rows.values.size(), 30u);
    }
    GetParam().spoil(m_path);
    ASSERT_NE(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
    const std::string before = ReadFile(m_path);
    const bool pagesSeeIt = RawQuery(m_path, "PRAGMA quick_check") != "ok";
    struct Ignoring : RowArrival {
        void NodesRead() override {}
        void ValuesRead(size_t) override {}
    } ignoring;
    // The rows read at once, or as they come, are what the index is
    // compared with; with none read, the check reads them itself.
    for (const char* reading : {"at once", "as they come", "none"}) {
        SCOPED_TRACE(reading);
        auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
        ASSERT_TRUE(store) << error;
        if (std::string(reading) == "none") {
            EXPECT_FALSE(store->SetValue(store->TopNode(), "STATE", "visible"));
            EXPECT_EQ(store->LastError().find(pagesSeeIt ? "the file is corrupt (" : GetParam().problem), 0u)
                << store->LastError();
            continue;
        }
        StoreRows rows;
        if (std::string(reading) == "at once") ASSERT_TRUE(store->ReadRows(rows, nullptr));
        else ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, nullptr, ignoring));
        ASSERT_EQ(rows.problems.size(), pagesSeeIt ? 2u : 1u) << ::testing::PrintToString(rows.problems);
        EXPECT_EQ(rows.problems.back().find(GetParam().problem), 0u) << rows.problems.back();
        EXPECT_EQ(rows.problems.front().find("the file is corrupt ("), 0u) << rows.problems.front();
        // A file its checks refused is not changed, even by closing it.
        EXPECT_FALSE(store->SetValue(rows.nodes.back().id, "STATE", "visible"));
        EXPECT_EQ(store->LastError(), rows.problems.front());
    }
    EXPECT_EQ(ReadFile(m_path), before);
}

// The store writes ids from 1 up, but a row below that is no damage as long
// as its index agrees: every row of the table is compared, whatever its id.
TEST_F(SqliteStoreTest, EveryRowIsComparedWithItsIndexWhateverItsId) {
    MakeWorkspace(30);
    RawExec(m_path, "INSERT INTO value(id, node, name, value) VALUES(-3, 2, x'41', x'42')");
    std::string error;
    auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
    ASSERT_TRUE(store) << error;
    StoreRows rows;
    ASSERT_TRUE(store->ReadRows(rows, nullptr)) << store->LastError();
    EXPECT_EQ(rows.problems, std::vector<std::string>());
    EXPECT_EQ(rows.values.size(), 31u);
}

// A file kept with a rollback journal cannot be checked beside the reading
// (opening switches it to write-ahead logging, which writes to it): it is
// checked whole before, and its damage refused at opening.
TEST_F(SqliteStoreTest, AFileWithARollbackJournalIsCheckedWholeAtOpening) {
    MakeWorkspace(30);
    RawExec(m_path, "PRAGMA journal_mode=DELETE");
    SpoilIndexEntry(m_path);
    const std::string before = ReadFile(m_path);
    std::string error;
    EXPECT_FALSE(SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead));
    EXPECT_NE(error.find(": the file is corrupt ("), std::string::npos) << error;
    EXPECT_TRUE(ReadFile(m_path) == before);
}

// Damage may lie in the write-ahead log, in commits never moved into the
// file, which the checks beside the reading read as the store does; a
// change asked for before the reading waits for them, and is refused, and a
// store closed before it waited leaves the file and its log as they were.
TEST_F(SqliteStoreTest, DamageInTheLogIsFoundAndNothingIsChanged) {
    MakeWorkspace(30);
    const std::string where = " FROM sqlite_schema WHERE name = 'value_by_name'";
    const std::string root = RawQuery(m_path, "SELECT rootpage" + where);
    const std::string sql = RawQuery(m_path, "SELECT sql" + where);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
    sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string spoil = "PRAGMA wal_autocheckpoint=0; PRAGMA writable_schema=ON; DELETE" + where +
                              "; PRAGMA writable_schema=RESET; UPDATE value SET name = x'4f54484552' WHERE id = 7;"
                              " PRAGMA writable_schema=ON; INSERT INTO sqlite_schema VALUES('index', 'value_by_name',"
                              " 'value', " + root + ", '" + sql + "')";
    ASSERT_EQ(sqlite3_exec(other, spoil.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    sqlite3_close(other);
    std::filesystem::remove(std::filesystem::u8path(m_path + "-shm"));
    const std::string file = ReadFile(m_path), log = ReadFile(m_path + "-wal");
    ASSERT_FALSE(log.empty());
    const std::string problem = "the file is corrupt (the index value_by_name disagrees with the table value at row 7)";
    enum class Change { Before, WhileRowsCome, None };
    for (Change change : {Change::Before, Change::WhileRowsCome, Change::None}) {
        SCOPED_TRACE(static_cast<int>(change));
        std::string error;
        {
            auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
            ASSERT_TRUE(store) << error;
            if (change == Change::Before) {
                EXPECT_EQ(store->CreateSubNode(store->TopNode(), "late"), kNoNode);
                EXPECT_EQ(store->LastError(), problem);
            }
            if (change == Change::WhileRowsCome) {
                StoreRows rows, expected;
                struct Arrival : RowArrival {
                    std::function<void()> nodes;
                    void NodesRead() override { nodes(); }
                    void ValuesRead(size_t) override {}
                } arrival;
                arrival.nodes = [&] { EXPECT_EQ(store->CreateSubNode(store->TopNode(), "late"), kNoNode); };
                ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, nullptr, arrival)) << store->LastError();
                EXPECT_EQ(rows.problems, std::vector<std::string>{problem});
            }
        }
        EXPECT_TRUE(ReadFile(m_path) == file);
        EXPECT_TRUE(ReadFile(m_path + "-wal") == log);
    }
}

// Threads as a machine may have them: as many processors as asked, and
// threads refused or started for real, each start counted.
class ThreadsToHave final : public ThreadSource {
public:
    ThreadsToHave(unsigned processors, bool refuse) : m_nProcessors(processors), m_bRefuse(refuse) {
        UseStoreThreads(this);
    }
    ~ThreadsToHave() override { UseStoreThreads(nullptr); }
    unsigned Processors() const override { return m_nProcessors; }
    bool Start(std::thread& thread, std::function<void()> work) override {
        ++starts;
        if (m_bRefuse) return false;
        thread = std::thread(std::move(work));
        return true;
    }
    int starts = 0;

private:
    unsigned m_nProcessors;
    bool m_bRefuse;
};

// With no processor to spare, or no thread to be had, the checks run on the
// store's own thread and find what they find beside it: a sound file is
// read and then written, a damaged one refused naming the damage, and the
// rows are told all the same; a thread is asked for only where a processor
// is to spare, and never more than one. The connection of a refused file
// writes nothing, whoever asks it to (the change log's, for one).
TEST_P(SqliteIndexDamageTest, TheChecksFindItWhateverThreadsThereAre) {
    const struct {
        const char* name;
        unsigned processors;
        bool refuse;
        int starts;
    } kMachines[] = {{"one processor", 1, false, 0}, {"threads refused", 8, true, 1}, {"one to spare", 2, false, 1}};
    MakeWorkspace(30);
    const std::string sound = m_path + ".sound";
    std::filesystem::copy_file(std::filesystem::u8path(m_path), std::filesystem::u8path(sound));
    GetParam().spoil(m_path);
    const std::string spoiled = ReadFile(m_path);
    struct Told : RowArrival {
        int nodes = 0;
        void NodesRead() override { ++nodes; }
        void ValuesRead(size_t) override {}
    };
    for (const auto& machine : kMachines) {
        SCOPED_TRACE(machine.name);
        ThreadsToHave threads(machine.processors, machine.refuse);
        std::string error;
        for (const std::string* path : {&sound, static_cast<const std::string*>(&m_path)}) {
            const bool damaged = path == &m_path;
            auto store = SqliteNodeStore::Open(*path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
            ASSERT_TRUE(store) << error;
            StoreRows rows;
            Told told;
            ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, nullptr, told)) << store->LastError();
            EXPECT_EQ(told.nodes, 1);
            if (damaged) {
                ASSERT_FALSE(rows.problems.empty());
                EXPECT_EQ(rows.problems.back().find(GetParam().problem), 0u) << rows.problems.back();
            } else {
                EXPECT_EQ(rows.problems, std::vector<std::string>());
            }
            EXPECT_EQ(store->SetValue(store->TopNode(), "STATE", "visible"), !damaged) << store->LastError();
            if (damaged) {
                EXPECT_EQ(sqlite3_exec(store->Connection(), "DELETE FROM value", nullptr, nullptr, nullptr),
                          SQLITE_READONLY);
            }
        }
        EXPECT_EQ(threads.starts, 2 * machine.starts);
    }
    EXPECT_TRUE(ReadFile(m_path) == spoiled);
    std::filesystem::remove(std::filesystem::u8path(sound));
}

INSTANTIATE_TEST_SUITE_P(Indexes, SqliteIndexDamageTest, ::testing::ValuesIn(kIndexDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Every row of the workspace at path, read at once on a store of its own.
void ReadAtOnce(const std::string& path, StoreRows& rows) {
    std::string error;
    auto store = SqliteNodeStore::Open(path, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->ReadRows(rows, nullptr)) << store->LastError();
}

// Told of the rows as they come: each call is checked against the rows read
// at once, and the caller's own calls may be made from inside.
class RowsSeen : public RowArrival {
public:
    RowsSeen(const StoreRows& rows, const StoreRows& expected) : m_rows(rows), m_expected(expected) {}
    void NodesRead() override {
        ++nodesTold;
        EXPECT_TRUE(counts.empty());
        ASSERT_EQ(m_rows.nodes.size(), m_expected.nodes.size());
        for (size_t i = 0; i < m_rows.nodes.size(); ++i) EXPECT_EQ(m_rows.nodes[i].name, m_expected.nodes[i].name);
        if (onNodes) onNodes();
    }
    void ValuesRead(size_t count) override {
        EXPECT_EQ(nodesTold, 1);
        EXPECT_TRUE(counts.empty() || count > counts.back());
        ASSERT_LE(count, m_expected.values.size());
        for (size_t v = counts.empty() ? 0 : counts.back(); v < count; ++v) {
            EXPECT_EQ(m_rows.values[v].row, m_expected.values[v].row);
            EXPECT_EQ(m_rows.values[v].value, m_expected.values[v].value);
        }
        counts.push_back(count);
        if (onValues) onValues();
    }

    int nodesTold = 0;
    std::vector<size_t> counts;
    std::function<void()> onNodes, onValues;

private:
    const StoreRows& m_rows;
    const StoreRows& m_expected;
};

// Beside its checks, a workspace's rows are told as they come: every node
// row first, then the value rows in growing counts, each as it stays. A
// change asked for meanwhile waits for the checks and is not among the rows
// read; a store whose checks do not wait for the reading (a file in a
// rollback journal, checked whole at opening) tells nothing and reads the
// rows at once.
TEST_F(SqliteStoreTest, RowsReadBesideTheChecksAreToldAsTheyCome) {
    MakeWorkspace(5000);
    StoreRows expected;
    ASSERT_NO_FATAL_FAILURE(ReadAtOnce(m_path, expected));
    std::string error;
    {
        auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
        ASSERT_TRUE(store) << error;
        StoreRows rows;
        RowsSeen seen(rows, expected);
        seen.onValues = [&] {
            if (seen.counts.size() == 1) {
                EXPECT_TRUE(store->SetValue(store->TopNode(), "written", "meanwhile"));
            }
        };
        size_t progressTold = 0;
        ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, [&](size_t, size_t) { ++progressTold; }, seen))
            << store->LastError();
        EXPECT_EQ(seen.nodesTold, 1);
        ASSERT_FALSE(seen.counts.empty());
        EXPECT_EQ(seen.counts.back(), expected.values.size());
        EXPECT_EQ(rows.values.size(), expected.values.size());
        EXPECT_EQ(rows.problems, std::vector<std::string>());
        std::string written;
        EXPECT_TRUE(store->GetValue(store->TopNode(), "written", written));
        EXPECT_EQ(written, "meanwhile");
    }
    ASSERT_EQ(RawQuery(m_path, "PRAGMA journal_mode=DELETE"), "delete");
    auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
    ASSERT_TRUE(store) << error;
    StoreRows rows;
    RowsSeen seen(rows, expected);
    ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, nullptr, seen)) << store->LastError();
    EXPECT_EQ(seen.nodesTold, 0);
    EXPECT_EQ(rows.values.size(), expected.values.size() + 1);
}

// Whatever ids were left unused, or lie far off, and whatever rows are
// damaged, the rows told, the rows read in the end and their problems are
// those read at once, in their order.
TEST_F(SqliteStoreTest, RowsReadInPartsAreTheRowsReadAtOnce) {
    const struct {
        const char* name;
        const char* change;
    } kFiles[] = {
        {"every id used", ""},
        {"ids unused among the lower", "DELETE FROM value WHERE id % 3 = 0 AND id < 6000"},
        {"ids unused among the higher", "DELETE FROM value WHERE id % 3 = 0 AND id > 15000"},
        {"most ids unused", "DELETE FROM value WHERE id % 3 <> 0"},
        {"damaged rows among every piece", "UPDATE value SET node = 'x' || id WHERE id % 3000 = 7"},
        {"node ids unused among the lower", "DELETE FROM node WHERE id % 5 = 0 AND id < 2000"},
        {"most node ids unused", "DELETE FROM node WHERE id % 3 <> 0 AND id > 2"},
        {"an id far off", "UPDATE value SET id = 1 << 40 WHERE id = (SELECT max(id) FROM value)"},
        {"no value rows", "DELETE FROM value"},
    };
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.name);
        std::filesystem::remove(m_path);
        MakeWorkspace(5000);
        for (const char* name : {"colour", "width", "label"})
            RawExec(m_path, std::string("INSERT INTO value(node, name, value) SELECT node, CAST('") + name +
                                "' AS BLOB), CAST(id AS BLOB) FROM value WHERE name = CAST('STATE' AS BLOB)");
        RawExec(m_path, file.change);
        StoreRows expected;
        ASSERT_NO_FATAL_FAILURE(ReadAtOnce(m_path, expected));
        std::string error;
        auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
        ASSERT_TRUE(store) << error;
        StoreRows rows;
        RowsSeen seen(rows, expected);
        ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, nullptr, seen)) << store->LastError();
        EXPECT_EQ(seen.nodesTold, 1);
        EXPECT_EQ(seen.counts.empty() ? 0 : seen.counts.back(), expected.values.size());
        ASSERT_EQ(rows.nodes.size(), expected.nodes.size());
        for (size_t n = 0; n < rows.nodes.size(); ++n) {
            ASSERT_EQ(rows.nodes[n].id, expected.nodes[n].id) << n;
            EXPECT_EQ(rows.nodes[n].name, expected.nodes[n].name) << n;
        }
        ASSERT_EQ(rows.values.size(), expected.values.size());
        for (size_t v = 0; v < rows.values.size(); ++v) {
            ASSERT_EQ(rows.values[v].row, expected.values[v].row) << v;
            EXPECT_EQ(rows.values[v].name, expected.values[v].name) << v;
            EXPECT_EQ(rows.values[v].value, expected.values[v].value) << v;
        }
        EXPECT_EQ(rows.problems, expected.problems);
    }
}

// A change asked for before the rows are read waits for the checks (which
// then have no rows to share), and the rows read after it hold it, read at
// once; without one, the rows are told as they come.
TEST_F(SqliteStoreTest, AChangeBeforeTheReadingWaitsForTheChecksAndIsRead) {
    MakeWorkspace(3000);
    StoreRows expected;
    ASSERT_NO_FATAL_FAILURE(ReadAtOnce(m_path, expected));
    std::string error;
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "a change first" : "no change");
        StoreRows rows;
        auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
        ASSERT_TRUE(store) << error;
        if (change) {
            ASSERT_TRUE(store->SetValue(store->TopNode(), "first", "change"));
            expected.values.push_back(ValueRow());
        }
        RowsSeen seen(rows, expected);
        ASSERT_TRUE(store->ReadRowsAsTheyCome(rows, nullptr, seen)) << store->LastError();
        EXPECT_EQ(seen.nodesTold, change ? 0 : 1);
        ASSERT_EQ(rows.values.size(), expected.values.size());
        EXPECT_EQ(rows.values.back().name, change ? "first" : expected.values.back().name);
        if (change) expected.values.pop_back();
    }
}

// Rows are taken inside SQLite's scan: what the taking throws (out of memory,
// or the caller's progress) stops the scan and comes out of ReadRows once
// SQLite is left, and the store stays open and readable, in no transaction.
TEST_F(SqliteStoreTest, AnExceptionWhileRowsAreTakenLeavesTheStoreReadable) {
    struct Stop {};
    MakeWorkspace(20000);
    std::string error;
    auto store = SqliteNodeStore::Open(m_path, error, SqliteNodeStore::IndexCheck::WhenRowsAreRead);
    ASSERT_TRUE(store) << error;
    StoreRows rows;
    EXPECT_THROW(store->ReadRows(rows, [](size_t, size_t) { throw Stop(); }), Stop);
    ASSERT_TRUE(store->ReadRows(rows, nullptr)) << store->LastError();
    EXPECT_EQ(rows.problems, std::vector<std::string>());
    EXPECT_EQ(rows.values.size(), 20000u);
    EXPECT_TRUE(store->BeginBatch()) << store->LastError();
    EXPECT_TRUE(store->RollbackBatch());
}

// Within one process a workspace is open once: a second store and a second
// connection (another part of the host, another library) are both refused
// and leave the file as it was, until the first store closes.
TEST_F(SqliteStoreTest, AnOpenWorkspaceIsLockedAgainstEveryOtherOpener) {
    MakeWorkspace(3);
    MountOrFail();
    const std::string before = ReadFile(m_path);
    std::string error;
    EXPECT_FALSE(MountSqliteStore("Again", m_path, error));
    EXPECT_EQ(error, "cannot open the workspace \"" + m_path + "\": it is open in another process or store");
    EXPECT_EQ(RawQuery(m_path, "SELECT count(*) FROM node"), "<error: database is locked>");
    EXPECT_EQ(ReadFile(m_path), before);
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "SELECT count(*) FROM node"), "5");
}

// A file name beyond ASCII names the same file for the store's own look at
// the path, for making a new workspace beside it and for SQLite: UTF-8 on
// Windows, where the system's names are UTF-16; plain bytes on Linux.
TEST_F(SqliteStoreTest, AFileNameBeyondAsciiIsTheSameFileThroughout) {
    const std::string name = u8"工作区 数据.g2d";
    m_path = m_dir.File(name);
    MakeWorkspace(2);
    const std::filesystem::path onDisk = std::filesystem::u8path(m_path);
    EXPECT_TRUE(std::filesystem::is_regular_file(onDisk));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(m_path + ".new")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(m_dir.Path())))
        names.push_back(entry.path().filename().u8string());
    EXPECT_EQ(names, std::vector<std::string>{name});
    MountOrFail();
    CPxNode node;
    EXPECT_GT(node.OpenPath(kWorkspaceStore, "/Bulk/node1"), 0);
}

#if !defined(_WIN32)
// Runs body in a child process that ends with _exit, skipping every
// destructor, as a crash would; the child's status is its result.
int RunInChild(const std::function<int()>& body, pid_t* pidOut = nullptr) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    if (pidOut) {
        *pidOut = pid;
        return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SqliteStoreTest, AWorkspaceOpenElsewhereIsRefusedAndLeftUntouched) {
    MakeWorkspace(3);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t child = 0;
    RunInChild(
        [&] {
            std::string error;
            char byte = MountSqliteStore(kWorkspaceStore, m_path, error) ? 'y' : 'n';
            if (::write(ready[1], &byte, 1) != 1) return 2;
            return ::read(go[0], &byte, 1) == 1 ? 0 : 3;
        },
        &child);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    const std::string before = ReadFile(m_path);
    std::string error;
    EXPECT_FALSE(Mount(error));
    EXPECT_EQ(error, "cannot open the workspace \"" + m_path + "\": it is open in another process or store");
    EXPECT_EQ(ReadFile(m_path), before);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    // The lock went with the process.
    EXPECT_TRUE(Mount(error)) << error;
    // One process can't open it twice either.
    EXPECT_FALSE(MountSqliteStore("Again", m_path, error));
    EXPECT_EQ(error, "cannot open the workspace \"" + m_path + "\": it is open in another process or store");
}

// What a batch changed is in the file only once the last release returned:
// a process that dies inside the batch leaves the file as it was before it.
TEST_F(SqliteStoreTest, ABatchIsOneTransaction) {
    for (bool released : {false, true}) {
        SCOPED_TRACE(released ? "released" : "died inside the batch");
        std::filesystem::remove(m_path);
        int result = RunInChild([&] {
            std::string error;
            if (!MountSqliteStore(kWorkspaceStore, m_path, error)) return 2;
            CPxNode top, node;
            top.OpenPath(kWorkspaceStore, "/");
            if (top.CreateSubNode("Before", node) <= 0) return 3;
            CPlexor* store = AcquirePlexor(kWorkspaceStore);
            if (!store) return 4;
            top.CreateSubNode("InBatch", node);
            node.OpenPath(kWorkspaceStore, "/Before");
            node.SetValue("STATE", "visible", nullptr);
            store->Remove("/Before");
            top.CreateSubNode("Before", node);
            if (released && ReleasePlexor(kWorkspaceStore) != 1) return 5;
            return 0;
        });
        ASSERT_EQ(result, 0);
        MountOrFail();
        CPxNode before, inBatch;
        EXPECT_GT(before.OpenPath(kWorkspaceStore, "/Before"), 0);
        EXPECT_EQ(inBatch.OpenPath(kWorkspaceStore, "/InBatch") > 0, released);
        CString names;
        before.GetValueNames(names);
        EXPECT_EQ(names, "");
        UnmountOrFail();
        EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
    }
}

#endif

// A host whose command failed halfway drops the batch instead of
// committing it; only the outermost acquisition may do that.
TEST_F(SqliteStoreTest, ADiscardedBatchLeavesNothingBehind) {
    MountOrFail();
    CPxNode top, node;
    top.OpenPath(kWorkspaceStore, "/");
    top.CreateSubNode("Kept", node);
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    top.CreateSubNode("Dropped", node);
    std::string error;
    EXPECT_FALSE(ReleaseDiscardingBatch(kWorkspaceStore, &error));
    EXPECT_EQ(error, "the store \"_PxWorkSpace\" is not acquired exactly once");
    EXPECT_EQ(AcquireDepth(kWorkspaceStore), 2);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_TRUE(ReleaseDiscardingBatch(kWorkspaceStore, &error)) << error;
    EXPECT_EQ(AcquireDepth(kWorkspaceStore), 0);
    EXPECT_FALSE(ReleaseDiscardingBatch(kWorkspaceStore, &error));
    UnmountOrFail();
    MountOrFail();
    EXPECT_EQ(DumpStore(kWorkspaceStore),
              "[/] alias=[] url=[rpk://_PxWorkSpace/]\n"
              "[/Kept] alias=[] url=[rpk://_PxWorkSpace/Kept]\n");
}

// A handle that has just read its node (a walk reads a sub-node's row once
// for its URL, its path and whether it exists) still sees every way the node
// can go or change afterwards.
TEST_F(SqliteStoreTest, WhatAHandleReadJustBeforeNeverOutlivesTheNode) {
    struct Case {
        const char* name;
        // Makes /n, reads it through the handle, then takes it away.
        std::function<void(CPxNode& top, CPxNode& n)> takeAway;
        const char* dumpAfter;
    };
    auto readAll = [](CPxNode& n) {
        CString text;
        n.GetURL(text);
        n.GetPxPath(text);
        EXPECT_TRUE(n.IsBound());
    };
    const Case cases[] = {
        {"removed through the store",
         [&](CPxNode& top, CPxNode& n) {
             top.CreateSubNode("n", n);
             readAll(n);
             AcquirePlexor(kWorkspaceStore)->Remove("/n");
             EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
         },
         ""},
        {"made in a batch that was dropped",
         [&](CPxNode& top, CPxNode& n) {
             ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
             top.CreateSubNode("n", n);
             readAll(n);
             EXPECT_TRUE(ReleaseDiscardingBatch(kWorkspaceStore));
         },
         ""},
        {"deleted by another statement on the connection",
         [&](CPxNode& top, CPxNode& n) {
             top.CreateSubNode("n", n);
             readAll(n);
             sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
             ASSERT_EQ(sqlite3_exec(db, "DELETE FROM node WHERE id <> 1; UPDATE node SET sub_count = 0 WHERE id = 1",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_path);
        MountOrFail();
        CPxNode top, n;
        top.OpenPath(kWorkspaceStore, "/");
        c.takeAway(top, n);
        CString text;
        EXPECT_FALSE(n.IsBound());
        EXPECT_EQ(n.GetURL(text), 0);
        EXPECT_EQ(n.GetPxPath(text), 0);
        EXPECT_EQ(top.GetSubNodeNum(1), 0);
        EXPECT_EQ(DumpStore(kWorkspaceStore), std::string("[/] alias=[] url=[rpk://_PxWorkSpace/]\n") + c.dumpAfter);
        UnmountOrFail();
    }
}

// A row changed by another statement on the connection is read again.
TEST_F(SqliteStoreTest, AHandleReadsARowChangedBehindItsBackAgain) {
    MountOrFail();
    CPxNode top, n;
    top.OpenPath(kWorkspaceStore, "/");
    top.CreateSubNode("n", n);
    CString url;
    ASSERT_GT(n.GetURL(url), 0);
    EXPECT_EQ(url, "rpk://_PxWorkSpace/n");
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    ASSERT_EQ(sqlite3_exec(db, "UPDATE node SET url = CAST('own' AS BLOB) WHERE name = CAST('n' AS BLOB)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(n.GetURL(url), 0);
    EXPECT_EQ(url, "own");
}

// Running out of disk in the middle of a batch makes SQLite roll back the
// whole transaction: the batch is lost, what comes after in it is never
// committed on its own, and its release reports the failure.
TEST_F(SqliteStoreTest, AFailureThatTakesTheTransactionLosesTheWholeBatch) {
    MountOrFail();
    CPxNode top, kept, node;
    top.OpenPath(kWorkspaceStore, "/");
    top.CreateSubNode("Kept", kept);
    const std::string before = DumpStore(kWorkspaceStore);
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    ASSERT_NE(AcquirePlexor(kWorkspaceStore), nullptr);
    top.CreateSubNode("InBatch", node);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(node.SetValue("big", std::string(100000, 'x').c_str(), nullptr), 0);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr), SQLITE_OK);
    top.CreateSubNode("After", node);
    AcquirePlexor(kWorkspaceStore)->Remove("/Kept");
    ReleasePlexor(kWorkspaceStore);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 0);
    EXPECT_NE(FindStore(kWorkspaceStore)->LastError().find("rolled back after a failure"), std::string::npos)
        << FindStore(kWorkspaceStore)->LastError();
    UnmountOrFail();
    MountOrFail();
    EXPECT_EQ(DumpStore(kWorkspaceStore), before);
    // The store works on as before.
    top.OpenPath(kWorkspaceStore, "/");
    EXPECT_GT(top.CreateSubNode("Later", node), 0);
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
}

#if !defined(_WIN32)
// The child acknowledges each change (single ones and batches of three)
// once its call has returned; killed at an arbitrary moment, it has lost
// none of them, and the file is sound.
TEST_F(SqliteStoreTest, AKilledProcessLosesNoAcknowledgedChange) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    pid_t child = 0;
    RunInChild(
        [&] {
            ::close(acks[0]);
            std::string error;
            if (!MountSqliteStore(kWorkspaceStore, m_path, error)) return 2;
            CPxNode top, node;
            top.OpenPath(kWorkspaceStore, "/");
            for (int i = 0; i < 100000; ++i) {
                bool batch = i % 4 == 3;
                if (batch && !AcquirePlexor(kWorkspaceStore)) return 3;
                for (int k = 0; k < (batch ? 3 : 1); ++k) {
                    std::string name = "n" + std::to_string(i) + "_" + std::to_string(k);
                    if (top.CreateSubNode(name.c_str(), node) <= 0) return 4;
                    if (node.SetValue("index", name.c_str(), nullptr) <= 0) return 5;
                }
                if (batch && ReleasePlexor(kWorkspaceStore) != 1) return 6;
                if (::write(acks[1], &i, sizeof i) != sizeof i) return 7;
            }
            return 0;
        },
        &child);
    ::close(acks[1]);
    std::vector<int> acknowledged;
    int i = 0;
    while (acknowledged.size() < 300 && ::read(acks[0], &i, sizeof i) == sizeof i) acknowledged.push_back(i);
    ::kill(child, SIGKILL);
    while (::read(acks[0], &i, sizeof i) == sizeof i) acknowledged.push_back(i);
    ::close(acks[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);
    ASSERT_GE(acknowledged.size(), 300u);

    MountOrFail();
    for (int n : acknowledged) {
        for (int k = 0; k < (n % 4 == 3 ? 3 : 1); ++k) {
            std::string name = "n" + std::to_string(n) + "_" + std::to_string(k);
            CPxNode node;
            ASSERT_GT(node.OpenPath(kWorkspaceStore, ("/" + name).c_str()), 0) << name;
            CString value;
            node.GetValue("index", value);
            EXPECT_EQ(value.str(), name);
        }
    }
    UnmountOrFail();
    EXPECT_EQ(RawQuery(m_path, "PRAGMA integrity_check"), "ok");
}
#endif

}  // namespace
}  // namespace geo2d::nodestore::testing
