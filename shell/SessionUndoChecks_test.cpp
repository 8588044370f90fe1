// Undo and redo of history rows another program wrote: each crafted change
// of a workspace's rows is either refused, naming the command, with the
// file exactly as it was, or applied with the workspace still sound (it
// reopens, and the tree is what reopening builds). Also the rule for
// another program's edits of rows the command did not change.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "Session.h"
#include "TreePrinter.h"
#include "UndoHistory.h"
#include "WorkspaceRepair.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::shell {

using namespace geo2d::host;
namespace {

using nodestore::kWorkspaceStore;
using nodestore::SqliteChangeLog;

// The nodes of the fixture's objects, by their node names.
#define NODE_NAMED(name) "(SELECT id FROM node WHERE name = CAST('" name "' AS BLOB))"
#define ROOT "(SELECT id FROM node WHERE parent = 1)"
#define LAYER_A NODE_NAMED("A")
#define LAYER_B NODE_NAMED("B")
#define POINT_P NODE_NAMED("p")
#define VALUE_OF(node, key) "node = " node " AND name = CAST('" key "' AS BLOB)"

class CraftedHistory : public ::testing::Test {
protected:
    void SetUp() override {
        Open();
        ASSERT_EQ(Run(u8"pick / 创建数据层\nclick 1\ntype A\nok\npick / 创建数据层\nclick 1\ntype B\nok\n"
                      u8"pick #1 添加节点\nclick 1\ntype p\nok\n"),
                  0);
    }

    void Open() {
        host = std::make_unique<WorkspaceHost>();
        HostOptions options;
        options.workspacePath = dir.File("w.geo2d");
        options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        ASSERT_TRUE(host->Open(options, &error)) << error;
    }

    int Run(std::string script) {
        // A file of the scratch folder: Windows has no stream on memory.
        const std::string path = dir.File("script.txt");
        std::FILE* file = std::fopen(path.c_str(), "w+b");
        if (!file) return -1;
        std::fwrite(script.data(), 1, script.size(), file);
        std::rewind(file);
        ScriptSource source(file, "test");
        SessionOptions options;
        options.quiet = true;
        int status = Session(*host, source, options).Run();
        std::fclose(file);
        return status;
    }

    sqlite3* Db() { return dynamic_cast<nodestore::SqliteNodeStore*>(nodestore::FindStore(kWorkspaceStore))->Connection(); }

    void Exec(const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(Db(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(Db());
    }

    // What sql changes in the node and value tables, as a changeset; the
    // change itself is rolled back.
    std::string Capture(const std::string& sql) {
        Exec("SAVEPOINT craft");
        sqlite3_session* session = nullptr;
        EXPECT_EQ(sqlite3session_create(Db(), "main", &session), SQLITE_OK);
        sqlite3session_attach(session, "node");
        sqlite3session_attach(session, "value");
        Exec(sql);
        int size = 0;
        void* data = nullptr;
        EXPECT_EQ(sqlite3session_changeset(session, &size, &data), SQLITE_OK);
        std::string changes(static_cast<const char*>(data), data ? static_cast<size_t>(size) : 0);
        sqlite3_free(data);
        sqlite3session_delete(session);
        Exec("ROLLBACK TO craft; RELEASE craft");
        return changes;
    }

    static std::string Inverted(const std::string& changes) {
        int size = 0;
        void* data = nullptr;
        EXPECT_EQ(sqlite3changeset_invert(static_cast<int>(changes.size()), const_cast<char*>(changes.data()), &size, &data),
                  SQLITE_OK);
        std::string inverse(static_cast<const char*>(data), static_cast<size_t>(size));
        sqlite3_free(data);
        return inverse;
    }

    // A history row that makes the change of sql when it is undone (a row
    // not undone whose changes are the inverse) or redone (an undone row).
    void AddRow(const std::string& sql, bool forUndo) {
        const std::string changes = Capture(sql);
        ASSERT_FALSE(changes.empty()) << sql;
        std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::ForStore(kWorkspaceStore);
        ASSERT_TRUE(log->Append("crafted", forUndo ? Inverted(changes) : changes, nodestore::HistoryBounds()))
            << log->LastError();
        std::vector<nodestore::HistoryRow> rows;
        ASSERT_TRUE(log->ReadRows(rows));
        if (!forUndo) {
            ASSERT_TRUE(log->MarkUndone(rows.back().number, true));
        }
    }

    UndoOutcome Move(bool undo) {
        UndoHistory history(*host, nodestore::HistoryBounds());
        return undo ? history.Undo(1) : history.Redo(1);
    }

    // Every row of the file's tables, the history's included.
    std::string FileRows() {
        std::string out;
        for (const char* sql : {"SELECT quote(id), quote(parent), quote(ord), quote(name), quote(alias), quote(url),"
                                " quote(last_ord), quote(sub_count) FROM node ORDER BY id",
                                "SELECT quote(id), quote(node), quote(name), quote(value) FROM value ORDER BY id",
                                "SELECT quote(number), quote(undone) FROM undo_history ORDER BY number"}) {
            sqlite3_stmt* statement = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(Db(), sql, -1, &statement, nullptr), SQLITE_OK);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    out += reinterpret_cast<const char*>(sqlite3_column_text(statement, i)) + std::string(" ");
                out += "\n";
            }
            sqlite3_finalize(statement);
        }
        return out;
    }

    std::string Tree() { return DrawTree(host->Root(), host->Index()); }

    nodestore::testing::ScratchDir dir;
    std::unique_ptr<WorkspaceHost> host;
};

// Changes of rows that the store's and the host's checks at opening refuse.
const char* const kUnsound[] = {
    "UPDATE node SET parent = id, ord = 9 WHERE id = " LAYER_A,
    "UPDATE node SET parent = " POINT_P " WHERE id = " LAYER_A,
    "UPDATE node SET parent = " POINT_P ", ord = 1 WHERE id = " LAYER_B ";"
    "UPDATE node SET sub_count = 1, last_ord = 1 WHERE id = " POINT_P ";"
    "UPDATE node SET sub_count = sub_count - 1 WHERE id = " ROOT,
    "DELETE FROM node WHERE id = " LAYER_A,
    "DELETE FROM node WHERE id = " ROOT,
    "UPDATE value SET value = CAST('bogus' AS BLOB) WHERE " VALUE_OF(LAYER_A, "host:kind"),
    "UPDATE value SET value = CAST('2' AS BLOB) WHERE " VALUE_OF(LAYER_B, "host:visible"),
    "DELETE FROM value WHERE " VALUE_OF(LAYER_B, "host:type"),
    "UPDATE node SET sub_count = -1 WHERE id = " LAYER_A,
    "UPDATE node SET name = CAST(name AS TEXT) WHERE id = " LAYER_A,
    "UPDATE value SET node = 999 WHERE " VALUE_OF(POINT_P, "host:display"),
};

TEST_F(CraftedHistory, AnUndoOrRedoThatWouldLeaveTheWorkspaceUnsoundIsRefusedWithTheFileUnchanged) {
    for (bool undo : {true, false}) {
        for (const char* sql : kUnsound) {
            SCOPED_TRACE(std::string(undo ? "undo " : "redo ") + sql);
            AddRow(sql, undo);
            const std::string rows = FileRows(), tree = Tree();
            const UndoOutcome outcome = Move(undo);
            EXPECT_EQ(outcome.kind, UndoOutcome::Kind::Refused);
            EXPECT_NE(outcome.message.find("command"), std::string::npos) << outcome.message;
            EXPECT_NE(outcome.message.find("(crafted)"), std::string::npos) << outcome.message;
            EXPECT_EQ(FileRows(), rows);
            EXPECT_EQ(Tree(), tree);
        }
    }
    host.reset();
    Open();
}

// Several steps at once: the message names the one that breaks the workspace.
TEST_F(CraftedHistory, AMoveOfSeveralStepsNamesTheCommandThatBreaksTheWorkspace) {
    AddRow("DELETE FROM node WHERE id = " ROOT, true);
    std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::ForStore(kWorkspaceStore);
    ASSERT_EQ(Run(u8"pick #2 重命名\nclear\ntype C\nok\n"), 0);
    const std::string rows = FileRows();
    const UndoOutcome outcome = UndoHistory(*host, nodestore::HistoryBounds()).Undo(3);
    EXPECT_EQ(outcome.kind, UndoOutcome::Kind::Refused);
    EXPECT_NE(outcome.message.find("command 4 (crafted)"), std::string::npos) << outcome.message;
    EXPECT_EQ(FileRows(), rows);
}

// One bit of the newest row's changes flipped where it names a value (the
// library's "STATE" becomes "WTATE"), or its changes emptied with a checksum
// that matches: refused as damaged before anything is applied, and --check
// names the row.
TEST_F(CraftedHistory, ADamagedRowIsRefusedAndTheCheckReportsIt) {
    ASSERT_EQ(Run(u8"pick #2 关闭\n"), 0);
    std::string changes, label;
    auto newest = [&] {
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Db(), "SELECT changes, label FROM undo_history ORDER BY number DESC LIMIT 1", -1, &q,
                                     nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_step(q), SQLITE_ROW);
        changes.assign(static_cast<const char*>(sqlite3_column_blob(q, 0)), static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        label.assign(static_cast<const char*>(sqlite3_column_blob(q, 1)), static_cast<size_t>(sqlite3_column_bytes(q, 1)));
        sqlite3_finalize(q);
    };
    auto store = [&](const std::string& changes, const char* checksum) {
        sqlite3_stmt* q = nullptr;
        const std::string sql = std::string("UPDATE undo_history SET changes = ?1") + checksum +
                                " WHERE number = (SELECT MAX(number) FROM undo_history)";
        ASSERT_EQ(sqlite3_prepare_v2(Db(), sql.c_str(), -1, &q, nullptr), SQLITE_OK);
        sqlite3_bind_blob(q, 1, changes.data(), static_cast<int>(changes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(q, 2, SqliteChangeLog::Checksum(4, label, changes));
        ASSERT_EQ(sqlite3_step(q), SQLITE_DONE);
        sqlite3_finalize(q);
    };
    newest();
    const size_t state = changes.find("STATE");
    ASSERT_NE(state, std::string::npos);
    changes[state] ^= 'S' ^ 'W';
    for (const char* checksum : {"", ", checksum = ?2"}) {
        SCOPED_TRACE(checksum);
        store(*checksum ? std::string() : changes, checksum);
        const std::string rows = FileRows(), tree = Tree();
        const UndoOutcome outcome = Move(true);
        EXPECT_EQ(outcome.kind, UndoOutcome::Kind::Refused);
        EXPECT_NE(outcome.message.find("command 4"), std::string::npos) << outcome.message;
        EXPECT_NE(outcome.message.find("damaged"), std::string::npos) << outcome.message;
        EXPECT_EQ(FileRows(), rows);
        EXPECT_EQ(Tree(), tree);
        host.reset();
        std::string report;
        EXPECT_FALSE(CheckWorkspaceFile(dir.File("w.geo2d"), &report));
        EXPECT_NE(report.find("the history's command 4"), std::string::npos) << report;
        Open();
    }
}

class CraftedHistoryEitherWay : public CraftedHistory, public ::testing::WithParamInterface<bool> {};

// Sound changes that no command of ours makes, each made on the last: the
// tree follows them as reopening would build it.
TEST_P(CraftedHistoryEitherWay, ASoundChangeIsAppliedAndTheTreeIsWhatReopeningBuilds) {
    const char* const kSound[] = {
        "UPDATE value SET value = CAST('Renamed' AS BLOB) WHERE " VALUE_OF(LAYER_B, "host:display"),
        "UPDATE node SET parent = " LAYER_A ", ord = 7 WHERE id = " LAYER_B ";"
        "UPDATE node SET sub_count = 2, last_ord = 7 WHERE id = " LAYER_A ";"
        "UPDATE node SET sub_count = sub_count - 1 WHERE id = " ROOT,
        "UPDATE node SET ord = 3 WHERE id = " LAYER_A ";"
        "UPDATE node SET last_ord = 3 WHERE id = " ROOT,
    };
    const bool undo = GetParam();
    for (const char* sql : kSound) {
        SCOPED_TRACE(sql);
        AddRow(sql, undo);
        const UndoOutcome outcome = Move(undo);
        ASSERT_EQ(outcome.kind, UndoOutcome::Kind::Done) << outcome.message;
        const std::string tree = Tree();
        host.reset();
        Open();
        EXPECT_EQ(Tree(), tree);
    }
    EXPECT_NE(Tree().find("Renamed"), std::string::npos) << Tree();
}

INSTANTIATE_TEST_SUITE_P(UndoAndRedo, CraftedHistoryEitherWay, ::testing::Bool());

// The rule for another program's edits: a row the command changed, changed
// since, refuses the undo; rows it did not change are no reason to.
TEST_F(CraftedHistory, AnotherProgramsEditRefusesOnlyAnUndoOfTheRowsItChanged) {
    ASSERT_EQ(Run(u8"pick #2 重命名\nclear\ntype C\nok\n"), 0);
    Exec("UPDATE value SET value = CAST('Elsewhere' AS BLOB) WHERE " VALUE_OF(LAYER_A, "host:display"));
    host.reset();
    Open();
    ASSERT_EQ(Move(true).kind, UndoOutcome::Kind::Done);
    EXPECT_NE(Tree().find("Elsewhere"), std::string::npos) << Tree();
    EXPECT_NE(Tree().find("#2 B"), std::string::npos) << Tree();
    ASSERT_EQ(Move(false).kind, UndoOutcome::Kind::Done);
    Exec("UPDATE node SET alias = CAST('Other' AS BLOB) WHERE id = " LAYER_B);
    host.reset();
    Open();
    const std::string rows = FileRows();
    const UndoOutcome refused = Move(true);
    EXPECT_EQ(refused.kind, UndoOutcome::Kind::Refused);
    EXPECT_NE(refused.message.find("another program changed"), std::string::npos) << refused.message;
    EXPECT_EQ(FileRows(), rows);
}

}  // namespace
}  // namespace geo2d::shell
