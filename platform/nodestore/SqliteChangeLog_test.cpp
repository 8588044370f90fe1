// The change log of the SQLite workspace: a batch's changes captured and
// taken back exactly, nothing recorded for a batch that changed nothing, a
// workspace changed behind the log refused whole, the history table's
// redo tail and bounds, and the log committing with its batch or not at all.
#include "platform/nodestore/SqliteChangeLog.h"

#include <gtest/gtest.h>
// Has to stand before sqlite3.h is first included: that header declares the sqlite3session
// functions only when this is defined, and the test with a changeset of the meta table calls them
// directly.
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::nodestore::testing {
namespace {

// Every test works on a store mounted from a file, with the log taken from that mount. The helpers
// that change something open and release their own batch, so each call is one transaction, like
// one command of a host.
class ChangeLogTest : public ::testing::Test {
protected:
    void SetUp() override { Mount(); }
    void TearDown() override { UnmountAll(); }

    // The ASSERT macros return only from the function they stand in. A failure here in SetUp keeps
    // the test body from running, but after a failed Remount the calling test goes on.
    void Mount() {
        std::string error;
        ASSERT_TRUE(MountSqliteStore(kWorkspaceStore, m_dir.File("w.g2d"), error)) << error;
        m_log = SqliteChangeLog::ForStore(kWorkspaceStore);
        ASSERT_TRUE(m_log);
    }
    // The log goes first because it borrows the connection that the unmount gives up. The same
    // file is then mounted again, so what a test reads afterwards has been through the file.
    void Remount() {
        m_log.reset();
        ASSERT_TRUE(Unmount(kWorkspaceStore));
        Mount();
    }

    // Runs change inside one batch under a capture; the changeset it made.
    template <class Change>
    std::string Captured(Change change) {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string. The batch comes before StartCapture, which
        // refuses a connection in autocommit mode.
        EXPECT_TRUE(AcquirePlexor(kWorkspaceStore));
        EXPECT_TRUE(m_log->StartCapture()) << m_log->LastError();
        change();
        std::string changeset;
        // Collected while the batch is still open, the point at which a host would also append the
        // history row so that both commit together.
        EXPECT_TRUE(m_log->EndCapture(changeset)) << m_log->LastError();
        EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
        return changeset;
    }

    // The batch is released in the ordinary way even after Conflict or Failed, not discarded. A
    // store that is unchanged afterwards therefore shows that Apply itself rolled back, not that
    // the batch was thrown away.
    SqliteChangeLog::Applied ApplyInBatch(const std::string& changeset, bool inverted) {
        EXPECT_TRUE(AcquirePlexor(kWorkspaceStore));
        SqliteChangeLog::Applied applied = m_log->Apply(changeset, inverted);
        EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
        return applied;
    }

    // The bytes are no real changeset: Append stores and measures them without parsing. Their size
    // is 11 plus the label's length, so a label of one letter gives 12 bytes, which the tests of
    // the bounds count on.
    void Append(const std::string& label, const HistoryBounds& bounds = HistoryBounds()) {
        ASSERT_TRUE(AcquirePlexor(kWorkspaceStore));
        EXPECT_TRUE(m_log->Append(label, "changes of " + label, bounds)) << m_log->LastError();
        EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    }
    // One string for the whole history, oldest row first: the number, the label and a tilde when
    // undone. "1a 2b~ " is row 1 done and row 2 undone.
    std::string Labels() {
        std::vector<HistoryRow> rows;
        EXPECT_TRUE(m_log->ReadRows(rows));
        std::string out;
        for (const HistoryRow& row : rows) out += std::to_string(row.number) + row.label + (row.undone ? "~ " : " ");
        return out;
    }

    CPxNode At(const char* path) {
        CPxNode node;
        EXPECT_GT(node.OpenPath(kWorkspaceStore, path), 0) << path;
        return node;
    }

    ScratchDir m_dir;
    std::unique_ptr<SqliteChangeLog> m_log;
};

TEST_F(ChangeLogTest, TakesBackAndRedoesEveryKindOfChange) {
    CPxNode top = At("/"), roads, bridge, gone;
    ASSERT_GT(top.CreateSubNode("Roads", roads), 0);
    roads.SetValue("STATE", "visible", nullptr);
    ASSERT_GT(top.CreateSubNode("Gone", gone), 0);
    gone.SetValue("k", std::string("a\0b", 3).c_str(), nullptr);
    const std::string before = DumpStore(kWorkspaceStore);

    // One changeset with a new node that has a value, an updated node and value, and the removal
    // of a node that has a value, so the undo must insert, update and delete.
    std::string changeset = Captured([&] {
        ASSERT_GT(roads.CreateSubNode("Bridge", bridge), 0);
        bridge.SetAliasName("Old bridge");
        bridge.SetValue("host:id", "7", nullptr);
        roads.SetValue("STATE", "unvisible", nullptr);
        roads.SetAliasName("Main roads");
        roads.SetURL("file:///roads");
        // Taken a second time inside the batch that Captured holds, and released as a pair so that
        // Captured's own release still matches its own acquire.
        AcquirePlexor(kWorkspaceStore)->Remove("/Gone");
        ReleasePlexor(kWorkspaceStore);
    });
    const std::string after = DumpStore(kWorkspaceStore);
    ASSERT_FALSE(changeset.empty());

    std::vector<NodeId> touched;
    // The changed STATE value is an update, which carries only its row id, so TouchedNodes asks
    // the store for its node. That gives Roads again, and the set keeps it once.
    ASSERT_TRUE(m_log->TouchedNodes({changeset}, touched)) << m_log->LastError();
    // The top node (sub-node bookkeeping), Roads, Gone and Bridge.
    EXPECT_EQ(touched.size(), 4u);

    // The changeset stays in its forward form: Apply inverts into a buffer of its own, so the same
    // string serves the undo, the redo and the second undo.
    EXPECT_EQ(ApplyInBatch(changeset, true), SqliteChangeLog::Applied::Done) << m_log->LastError();
    EXPECT_EQ(DumpStore(kWorkspaceStore), before);
    Remount();
    EXPECT_EQ(DumpStore(kWorkspaceStore), before);
    EXPECT_EQ(ApplyInBatch(changeset, false), SqliteChangeLog::Applied::Done) << m_log->LastError();
    EXPECT_EQ(DumpStore(kWorkspaceStore), after);
    // A node brought back keeps its place among its siblings.
    CPxNode again;
    EXPECT_EQ(ApplyInBatch(changeset, true), SqliteChangeLog::Applied::Done);
    CString first;
    // Roads was created before Gone, so a Gone put back at the front would be found here instead.
    At("/").FirstSubNode(first);
    EXPECT_EQ(first.str(), "Roads");
}

TEST_F(ChangeLogTest, ABatchThatChangedNothingGivesNoChanges) {
    CPxNode top = At("/"), a;
    ASSERT_GT(top.CreateSubNode("a", a), 0);
    a.SetValue("k", "v", nullptr);
    std::string changeset = Captured([&] {
        a.SetValue("k", "v", nullptr);
        CString value;
        a.GetValue("k", value);
    });
    // The session compares the first recorded state of a touched row with its state at the end and
    // leaves out rows that are equal. EndCapture then has zero bytes to copy and gives an empty
    // string.
    EXPECT_EQ(changeset, "");
    // Changed and changed back is no change either.
    EXPECT_EQ(Captured([&] {
                  a.SetAliasName("x");
                  a.SetAliasName("");
              }),
              "");
}

TEST_F(ChangeLogTest, AWorkspaceChangedSinceIsRefusedWhole) {
    CPxNode top = At("/"), a, b;
    // Creating and renaming b fold into one insert that already carries the alias B. Its inverse
    // is a delete that expects B in the row, which the later rename breaks.
    std::string changeset = Captured([&] {
        ASSERT_GT(top.CreateSubNode("a", a), 0);
        ASSERT_GT(top.CreateSubNode("b", b), 0);
        b.SetAliasName("B");
    });
    // Another program renamed b afterwards.
    b.SetAliasName("changed elsewhere");
    const std::string changed = DumpStore(kWorkspaceStore);
    EXPECT_EQ(ApplyInBatch(changeset, true), SqliteChangeLog::Applied::Conflict);
    // Node a still matches the changeset and could be removed alone; it must be there still,
    // because RefuseConflict aborts the whole apply at the first row that differs.
    EXPECT_EQ(DumpStore(kWorkspaceStore), changed);
    EXPECT_NE(m_log->LastError().find("does not hold what the recorded changes expect"), std::string::npos);
    // Redoing over a node that is there already is refused too.
    EXPECT_EQ(ApplyInBatch(changeset, false), SqliteChangeLog::Applied::Conflict);
    EXPECT_EQ(DumpStore(kWorkspaceStore), changed);
}

TEST_F(ChangeLogTest, AStoreFailureInTheMiddleLeavesNothing) {
    CPxNode top = At("/"), a, b;
    std::string changeset = Captured([&] {
        ASSERT_GT(top.CreateSubNode("a", a), 0);
        a.SetValue("k", "v", nullptr);
        ASSERT_GT(top.CreateSubNode("b", b), 0);
    });
    const std::string after = DumpStore(kWorkspaceStore);
    // The store refuses the second deletion (as a full disk would refuse a write).
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    // The json call fails with a plain SQL error on purpose. RAISE(ABORT) would give a constraint
    // error, which SQLite hands to the conflict handler, and Apply would then report Conflict
    // instead of Failed. x'62' is the name b, and a TEMP trigger lives in the connection, not in
    // the file.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TEMP TRIGGER refuse BEFORE DELETE ON node WHEN old.name = x'62'"
                           " BEGIN SELECT json('disk full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(ApplyInBatch(changeset, true), SqliteChangeLog::Applied::Failed);
    EXPECT_NE(m_log->LastError().find("the store refused the changes"), std::string::npos) << m_log->LastError();
    EXPECT_EQ(DumpStore(kWorkspaceStore), after);
}

TEST_F(ChangeLogTest, HistoryDropsItsRedoTailAndKeepsToItsBounds) {
    EXPECT_EQ(Labels(), "");
    for (const char* label : {"a", "b", "c"}) Append(label);
    ASSERT_TRUE(AcquirePlexor(kWorkspaceStore));
    // Marked from the newest row backwards, so that after each step the undone rows are still one
    // run at the end.
    EXPECT_TRUE(m_log->MarkUndone(3, true));
    EXPECT_TRUE(m_log->MarkUndone(2, true));
    ReleasePlexor(kWorkspaceStore);
    EXPECT_EQ(Labels(), "1a 2b~ 3c~ ");
    std::string changes;
    EXPECT_TRUE(m_log->ReadChanges(2, changes));
    EXPECT_EQ(changes, "changes of b");
    // A new command after an undo drops what could have been redone.
    Append("d");
    // The redo tail goes before the number is chosen: with rows 2 and 3 deleted the largest number
    // is 1, so d becomes 2 and the numbers stay without gaps.
    EXPECT_EQ(Labels(), "1a 2d ");

    Append("e", HistoryBounds{2, 1 << 20});
    // With two commands allowed and 3 as the newest number, only rows above 3 - 2 = 1 stay.
    EXPECT_EQ(Labels(), "2d 3e ");
    // "changes of f" and one more fit 24 bytes; the newest always stays.
    Append("f", HistoryBounds{10, 24});
    // Rows d, e and f are 12 bytes each with upto 24, 36 and 48. A row stays when upto - bytes is
    // at least 48 - 24 = 24: d gives 12 and goes, e gives 24 and stays.
    EXPECT_EQ(Labels(), "3e 4f ");
    // These changes are 21 bytes, over the bound of 1, so no row meets the condition and kTrim
    // falls back to the newest number, 5.
    Append("long label", HistoryBounds{10, 1});
    EXPECT_EQ(Labels(), "5long label ");
    Remount();
    EXPECT_EQ(Labels(), "5long label ");
}

TEST_F(ChangeLogTest, TheHistoryCommitsWithItsBatchOrNotAtAll) {
    Append("kept");
    ASSERT_TRUE(AcquirePlexor(kWorkspaceStore));
    CPxNode top = At("/"), a;
    ASSERT_GT(top.CreateSubNode("a", a), 0);
    EXPECT_TRUE(m_log->Append("dropped", "x", HistoryBounds()));
    // The node and the history row were written in the same batch, so discarding it must take
    // both, while the row from the earlier batch stays.
    EXPECT_TRUE(ReleaseDiscardingBatch(kWorkspaceStore));
    EXPECT_EQ(Labels(), "1kept ");
    EXPECT_EQ(DumpStore(kWorkspaceStore).find("[/a]"), std::string::npos);
    // A capture needs the batch.
    EXPECT_FALSE(m_log->StartCapture());
    // StartCapture refuses before it creates a session, so the log is still idle.
    EXPECT_FALSE(m_log->Capturing());
}

// A changeset in the file that reaches beyond the node and value tables
// (the file was tampered with) is neither read nor applied there.
TEST_F(ChangeLogTest, RecordedChangesReachOnlyTheNodeAndValueTables) {
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    // The session is made by hand because StartCapture attaches the node and value tables only and
    // could not record a change of meta.
    sqlite3_session* session = nullptr;
    ASSERT_EQ(sqlite3session_create(db, "main", &session), SQLITE_OK);
    ASSERT_EQ(sqlite3session_attach(session, "meta"), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value = 'other' WHERE key = 'format'", nullptr, nullptr, nullptr), SQLITE_OK);
    int size = 0;
    void* data = nullptr;
    ASSERT_EQ(sqlite3session_changeset(session, &size, &data), SQLITE_OK);
    sqlite3session_delete(session);
    const std::string foreign(static_cast<const char*>(data), static_cast<size_t>(size));
    sqlite3_free(data);
    ASSERT_FALSE(foreign.empty());
    std::vector<NodeId> touched;
    // The bytes are a whole changeset and pass WellFormed; it is ReadTouchedRows that refuses
    // them, on meeting a table that is not captured.
    EXPECT_FALSE(m_log->TouchedNodes({foreign}, touched));
    // Done, not Failed: the table filter skips the changes of meta, and an apply with nothing left
    // to do succeeds. The query below shows that the inverse did not put the old value back.
    EXPECT_EQ(ApplyInBatch(foreign, true), SqliteChangeLog::Applied::Done);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'format'", -1, &q, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "other");
    sqlite3_finalize(q);
}

// What another program or a flipped bit may leave in a row: each is refused
// before use, and the check of every row names it.
TEST_F(ChangeLogTest, ADamagedHistoryRowIsRefusedBeforeUse) {
    CPxNode top = At("/"), roads;
    const std::string changeset = Captured([&] { ASSERT_GT(top.CreateSubNode("Roads", roads), 0); });
    ASSERT_FALSE(changeset.empty());
    // A table of the changeset's format with no change under it.
    std::string noChange("T\x08\x01\0\0\0\0\0\0\0node", 14);
    // The NUL that ends the table name. The 14 bytes before it are the T, the count of 8 columns,
    // 8 key flags and the name; without the NUL the header would count as cut short and give
    // "malformed" instead of "no change".
    noChange.push_back('\0');
    std::string flipped = changeset;
    flipped[flipped.size() / 2] ^= 0x10;
    // The unaltered changeset must pass, or the refusals below would prove nothing about the
    // damage done in each case.
    const std::string ok = SqliteChangeLog::Damage(changeset);
    EXPECT_EQ(ok, "");
    struct Case {
        const char* what;
        std::string sql;
        const char* problem;
    };
    // The first five cases leave a checksum that no longer fits, so ReadChanges refuses the row.
    // The other five store a matching checksum with bad changes, so the row reads well and only
    // Damage can find the fault.
    const Case cases[] = {
        {"a flipped bit in the changes", "UPDATE undo_history SET changes = ?1", "checksum"},
        {"a flipped bit in the label", "UPDATE undo_history SET label = x'61646a'", "checksum"},
        {"another checksum", "UPDATE undo_history SET checksum = checksum + 1", "checksum"},
        {"a checksum of another kind", "UPDATE undo_history SET checksum = x'00'", "checksum"},
        {"another number", "UPDATE undo_history SET number = 7", "checksum"},
        {"no changes, checksummed", "UPDATE undo_history SET changes = x'', checksum = ?2", "no change"},
        {"a table without changes, checksummed", "UPDATE undo_history SET changes = ?3, checksum = ?4", "no change"},
        {"bytes of no changeset, checksummed", "UPDATE undo_history SET changes = x'00ff', checksum = ?5", "malformed"},
        {"changes cut short, checksummed", "UPDATE undo_history SET changes = ?6, checksum = ?7", "malformed"},
        {"another primary key, checksummed", "UPDATE undo_history SET changes = ?8, checksum = ?9", "malformed"},
    };
    // The node table's header names its second column as the key instead.
    std::string rekeyed = changeset;
    ASSERT_EQ(rekeyed.substr(0, 3), std::string("T\x08\x01", 3));
    // Still whole as a changeset, so the looser WellFormed would accept it. Damage refuses it
    // because there the first column must be the only key.
    rekeyed[2] = 0;
    rekeyed[3] = 1;
    // Cut inside a value: SQLite's own iterator must never see it.
    const std::string cut = changeset.substr(0, changeset.size() - 3);
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    // Makes the history table, which the DELETE at the head of the loop needs on its first pass.
    Append("first");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the table empty the next row gets number 1, the number in the checksums bound
        // below, and the updates need no WHERE.
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM undo_history", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_TRUE(AcquirePlexor(kWorkspaceStore));
        ASSERT_TRUE(m_log->Append("add", changeset, HistoryBounds()));
        ReleasePlexor(kWorkspaceStore);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, c.sql.c_str(), -1, &q, nullptr), SQLITE_OK);
        // All nine values are bound for every case and the results ignored: SQLite refuses an
        // index above the statement's highest parameter and leaves the statement usable. The case
        // with ?3 and ?4 takes the first four.
        sqlite3_bind_blob(q, 1, flipped.data(), static_cast<int>(flipped.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(q, 2, SqliteChangeLog::Checksum(1, "add", ""));
        sqlite3_bind_blob(q, 3, noChange.data(), static_cast<int>(noChange.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(q, 4, SqliteChangeLog::Checksum(1, "add", noChange));
        sqlite3_bind_int64(q, 5, SqliteChangeLog::Checksum(1, "add", std::string("\0\xff", 2)));
        sqlite3_bind_blob(q, 6, cut.data(), static_cast<int>(cut.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(q, 7, SqliteChangeLog::Checksum(1, "add", cut));
        sqlite3_bind_blob(q, 8, rekeyed.data(), static_cast<int>(rekeyed.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(q, 9, SqliteChangeLog::Checksum(1, "add", rekeyed));
        ASSERT_EQ(sqlite3_step(q), SQLITE_DONE);
        sqlite3_finalize(q);
        std::vector<HistoryRow> rows;
        ASSERT_TRUE(m_log->ReadRows(rows));
        ASSERT_EQ(rows.size(), 1u);
        std::string read;
        // The number is read from the row, not assumed to be 1, because one case changes it to 7
        // while the checksum still covers 1.
        const bool readable = m_log->ReadChanges(rows[0].number, read);
        // The message has to be taken before CheckRows runs, which clears the last error when it
        // finishes.
        const std::string damage = readable ? SqliteChangeLog::Damage(read) : m_log->LastError();
        EXPECT_NE(damage.find(c.problem), std::string::npos) << damage;
        std::vector<std::string> problems;
        // True although the row is damaged: damage goes into problems, and false is kept for a
        // history that cannot be read.
        ASSERT_TRUE(m_log->CheckRows(problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("is damaged: "), std::string::npos) << problems[0];
    }
    std::vector<NodeId> touched;
    EXPECT_FALSE(m_log->TouchedNodes({cut}, touched));
    // Failed and not Conflict, as Apply refuses the bytes before it inverts them or touches a row.
    EXPECT_EQ(ApplyInBatch(cut, true), SqliteChangeLog::Applied::Failed);
}

// A history kept before rows had checksums: its rows are read unchecked, and
// the first row added gives the table the column a fresh one has.
TEST_F(ChangeLogTest, AnOlderHistoryWithoutChecksumsIsReadUnchecked) {
    Append("fresh");
    sqlite3* db = dynamic_cast<SqliteNodeStore*>(FindStore(kWorkspaceStore))->Connection();
    auto tableSql = [&] {
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'undo_history'", -1, &q, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_step(q), SQLITE_ROW);
        // Copied before the finalize, which frees the text that SQLite returned.
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        return sql;
    };
    const std::string fresh = tableSql();
    // The spacing must follow kCreateTable exactly. SQLite keeps the statement's text from the
    // table name on, and ADD COLUMN writes the new column in before the closing parenthesis, so
    // only matching text ends up equal to the fresh table's. The row holds the label "old" and the
    // three bytes "abc".
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE undo_history;"
                           "CREATE TABLE undo_history( number INTEGER PRIMARY KEY, undone INTEGER NOT NULL DEFAULT 0,"
                           " bytes INTEGER NOT NULL, upto INTEGER NOT NULL, label BLOB NOT NULL, changes BLOB NOT NULL);"
                           "INSERT INTO undo_history VALUES(1, 0, 3, 3, x'6f6c64', x'616263')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<HistoryRow> rows;
    ASSERT_TRUE(m_log->ReadRows(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].checked);
    std::string changes;
    ASSERT_TRUE(m_log->ReadChanges(1, changes)) << m_log->LastError();
    // These bytes are no changeset; ReadChanges hands them over because it checks the checksum
    // only, and this row has none.
    EXPECT_EQ(changes, "abc");
    Append("new");
    ASSERT_TRUE(m_log->ReadRows(rows));
    ASSERT_EQ(rows.size(), 2u);
    // The column exists by now, but the older row holds NULL in it, so it still counts as
    // unchecked; Append does not compute checksums for rows already there.
    EXPECT_FALSE(rows[0].checked);
    EXPECT_TRUE(rows[1].checked);
    EXPECT_TRUE(m_log->ReadChanges(2, changes)) << m_log->LastError();
    EXPECT_EQ(tableSql(), fresh);
}

// Outside the fixture, whose SetUp would mount an SQLite store under this same name; hence the
// unmount at the end. In ForStore the cast to SqliteNodeStore gives null for a store of another
// kind.
TEST(ChangeLogOfMemory, AnInMemoryStoreHasNone) {
    ASSERT_TRUE(MountMemoryStore(kWorkspaceStore));
    EXPECT_FALSE(SqliteChangeLog::ForStore(kWorkspaceStore));
    EXPECT_FALSE(SqliteChangeLog::ForStore("nothing mounted"));
    UnmountAll();
}

}  // namespace
}  // namespace geo2d::nodestore::testing
