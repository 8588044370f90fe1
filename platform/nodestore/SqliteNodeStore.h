// The workspace node store kept in an SQLite file.
//
// Invariants of an open store:
// - The file carries the workspace marker (application_id and a meta table
//   with the format name and version); files without it are never written.
// - The store holds the file's lock from Open to destruction (exclusive
//   locking mode), so no second process can open the same workspace. The
//   checks of an opening may read the file meanwhile, through a peek of
//   their own that takes no lock (SqlitePeek.h), until ReadRows or the
//   first change has waited for them; nothing is written before (the
//   connection is query_only until then), and no peek outlives the store.
//   The opening's states are stated at the top of SqliteNodeStore.cpp.
// - Every text is bound as a BLOB with its length: bytes go in and come back
//   exactly, NUL bytes included, and no text is ever part of an SQL string.
// - Outside a batch every change is its own transaction, committed with
//   synchronous=FULL in WAL mode before the call returns; inside a batch the
//   changes become durable together at CommitBatch. Creating a sub-node
//   runs under a savepoint and removing a subtree is one statement, so a
//   failure in the middle leaves nothing half-done; a failure that takes the
//   whole transaction with it loses the batch, which then commits nothing.
//
// Once open: idle, or in a batch (between BeginBatch and
// CommitBatch/RollbackBatch). Destroying the store in a batch rolls the batch
// back: a batch that was never committed was never acknowledged.
//
// One thread uses a store (the host's) and owns everything in it; the
// checking thread of an opening touches none of its members, only the rows
// the reading gives it (SqliteOpeningChecks.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/containers/NumberedNames.h"
#include "platform/nodestore/NodeStoreBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace geo2d::nodestore {

namespace files {
class LockedFile;
}
class OpeningChecks;
struct ScanFunction;
class ScanSink;

class SqliteNodeStore : public NodeStoreBackend {
public:
    // The format this build reads and writes.
    static constexpr int kFormatVersion = 1;
    static constexpr int kApplicationId = 0x47324454;

    // Opens the workspace at path, or creates a fresh one when nothing is at
    // path (made whole under another name, then linked in). Null with a
    // one-line explanation in error when the file is not a workspace, is
    // corrupt, is read-only or is open in another process; the file is then
    // left exactly as it was.
    //
    // The check at opening compares every index with its table, unless the
    // caller reads every row at once after opening (WhenRowsAreRead). The
    // check of the pages and a comparison of each index, entry by entry,
    // with the rows of its table (a scan of each index instead of the full
    // check's lookup of every row in it) then run when the rows are read:
    // beside the reading, on a thread of their own, where a processor is to
    // spare, and after it otherwise (SqliteOpeningChecks.h); ReadRows reports
    // what they found with the rows, and every change waits for them too.
    // Where the checks cannot wait for the reading (a file not in
    // write-ahead-log mode, which opening switches to it), the file is
    // checked whole at opening, as with AtOpen.
    enum class IndexCheck { AtOpen, WhenRowsAreRead };
    static std::unique_ptr<SqliteNodeStore> Open(const std::string& path, std::string& error,
                                                 IndexCheck indexCheck = IndexCheck::AtOpen);
    // Opens an existing workspace only to look at it: the file-level checks
    // are left to FileProblems, and nothing is ever written to the file. A
    // file that may not be written (read-only, in a read-only folder or on a
    // read-only medium) is read as it is, unlocked, and no file is made
    // beside it; a write-ahead log beside such a file is then not read
    // (UnreadLog).
    static std::unique_ptr<SqliteNodeStore> OpenToCheck(const std::string& path, std::string& error);
    // Opened to check a file that may not be written: why its write-ahead
    // log was not read, when one lies beside it; else "".
    const std::string& UnreadLog() const { return m_strUnreadLog; }
    // A store over a database the caller has made (in memory, for fuzzing
    // and tests), which it takes over: nothing is checked or configured.
    static std::unique_ptr<SqliteNodeStore> Adopt(sqlite3* db);
    // The statements that make a fresh workspace in an empty database, in
    // one transaction.
    static std::string FreshWorkspaceStatements();
    // Makes a fresh workspace in the file temp that file holds (a maker's
    // file beside path, which it names in its messages), under file's lock.
    // "" when done, else why not; owned once the lock is held and temp was
    // taken over, and temp is then the caller's to remove.
    static std::string MakeFreshFileAside(files::LockedFile& file, const std::string& temp, const std::string& path,
                                          bool& owned);
    ~SqliteNodeStore() override;

    NodeId TopNode() override;
    bool Exists(NodeId node) override;
    bool GetParentAndName(NodeId node, NodeId& parent, std::string& name) override;
    NodeId FindSubNode(NodeId parent, const std::string& name) override;
    NodeId CreateSubNode(NodeId parent, const std::string& name) override;
    NodeId CreateSubNodeUnderFreeName(NodeId parent, const std::string& name) override;
    long long CountSubNodes(NodeId node) override;
    Step NextSubNode(NodeId parent, long long after, SubNodeEntry& entry) override;
    bool Remove(NodeId node) override;
    // In SqliteMove.cpp.
    bool MoveNode(NodeId node, NodeId newParent, NodeId before, std::string& name) override;
    bool ReadBranchRows(NodeId node, StoreRows& rows) override;
    bool GetAlias(NodeId node, std::string& alias) override;
    bool SetAlias(NodeId node, const std::string& alias) override;
    bool GetOwnUrl(NodeId node, bool& hasOwn, std::string& url) override;
    bool SetOwnUrl(NodeId node, bool clear, const std::string& url) override;
    bool SetValue(NodeId node, const std::string& key, const std::string& value) override;
    bool GetValue(NodeId node, const std::string& key, std::string& value) override;
    bool RemoveValue(NodeId node, const std::string& key) override;
    bool GetValueNames(NodeId node, std::vector<std::string>& names) override;
    bool BeginBatch() override;
    bool CommitBatch() override;
    bool RollbackBatch() override;
    std::string LastError() const override;
    // Two scans, in the order the rows are kept: every node row, then every
    // value row, in one read transaction; rows whose columns are of the
    // wrong kind are kept and described. The first reading after an opening
    // whose checks wait for it adds what they found to the rows' problems (a
    // file they refuse is then kept as it is); a reading that failed fails
    // with their first problem, if they found one.
    bool ReadRows(StoreRows& rows, const RowProgress& progress) override;
    // As ReadRows; where the checks wait for the reading, arrival is told of
    // the node rows, then of every value row, once the read transaction is
    // over and before the checks beside it are waited for, so that the
    // caller builds from them while the checks run. The caller may change
    // the store from arrival's calls; the change waits for the checks.
    bool ReadRowsAsTheyCome(StoreRows& rows, const RowProgress& progress, RowArrival& arrival) override;

    // Closing will leave the file exactly as it is now, not even moving the
    // write-ahead log into it: for a workspace the host refuses after
    // reading it, or only checks.
    void KeepFileAsItIs();
    // Every problem the file-level checks find (the objects of the schema
    // that are not the workspace's own, then at most limit lines of the
    // integrity check), for a check that reports them all; empty for a sound
    // file.
    std::vector<std::string> FileProblems(int limit);

    // The connection, for the change log of this workspace
    // (SqliteChangeLog.h), which keeps its table in the same file. The
    // opening's checks are waited for first; a connection to a file they
    // refused, or that is open only to be checked, writes nothing
    // (query_only).
    sqlite3* Connection();
    // Takes the connection's removal trigger away until the next Remove, so
    // that rows deleted by anything else (a changeset applied back) are
    // deleted exactly as that says. Inside or outside a batch.
    bool SuspendRemovalTrigger();

private:
    class Query;
    class Mover;
    // Where the opening is (SqliteNodeStore.cpp states each, and how one
    // leads to another).
    enum class Opening { Looking, CheckingBeside, CheckingHere, Open, Refused, OnlyChecking };

    explicit SqliteNodeStore(sqlite3* db);
    static std::unique_ptr<SqliteNodeStore> OpenExisting(const std::string& path, bool toCheck, IndexCheck indexCheck,
                                                         std::string& error);

    // Opening (SqliteNodeStore.cpp); each gives "" on success, or why the
    // file is refused.
    std::string Connect(const std::string& path, bool toCheck);
    std::string CheckWorkspace(IndexCheck indexCheck);
    std::string CheckMarker();
    std::string ChooseChecks(IndexCheck indexCheck);
    std::string CheckWholeFile();
    std::string CheckTopNode();
    std::string ForeignOrEmpty();
    std::string ForeignObjectsRefusal();
    std::string SchemaOr(const std::string& failure);
    std::string Configure();
    std::string DescribeFailure(int rc) const;
    // The checks beside the reading where a processor and a thread are to be
    // had, else on the store's thread when they are waited for.
    void StartOpeningChecks();
    // The write gate: true once the checks have passed (waiting for them
    // first); false, with why as the error, for a file that may not be
    // written. The only way out of query_only.
    bool MayChange();
    void OpenGate();
    void AssertInvariants() const;

    // Checking (SqliteStoreChecking.cpp). The checks waited for and their
    // problems taken: into rows when given and read, else as the error.
    // valueHash is the reading's sum of the unsound value rows' hashes
    // (ValueRowSink::Hash, SqliteRowReading.h).
    bool TakeOpeningChecks(StoreRows* rows, bool read, uint64_t valueHash);
    std::vector<std::string> RunChecks(const StoreRows* rows, uint64_t valueHash);
    void Refuse(const std::vector<std::string>& problems);
    // The checks beside the reading are over before the rows they were
    // given go, however the reading ends.
    class ChecksJoined;

    // Reading (SqliteStoreReading.cpp): both scans in one read transaction,
    // the node rows given to the checks beside as soon as they are read, the
    // value rows once they are.
    bool ReadAll(StoreRows& rows, const RowProgress& progress, uint64_t& valueHash);
    size_t RowsExpected(const char* highestSql, const char* countSql, size_t plausible);
    bool ReadNodeRows(StoreRows& rows);
    bool ReadValueRows(StoreRows& rows, const RowProgress& progress, size_t nodes, uint64_t& hash);
    // Runs sql, whose condition hands each row to sink (SqliteScan.h).
    int Scan(const char* sql, ScanSink& sink);

    // Statements (SqliteStoreStatements.cpp). The statement for sql,
    // prepared on first use and kept; sql is a literal, so its address names
    // it.
    sqlite3_stmt* Prepare(const char* sql);
    bool Exec(const char* sql);
    bool Fail(const std::string& what);
    bool FailFromDb();
    // A failed statement inside a batch may have taken the whole transaction
    // with it (SQLite rolls back on running out of memory or disk, and on
    // I/O errors); the batch is then lost, and nothing after it may commit
    // on its own.
    void CheckBatchStillOpen();

    // Node operations (SqliteNodeOperations.cpp).
    // A savepoint around one compound change; Finish(ok) releases or undoes it.
    bool BeginChange();
    bool FinishChange(bool ok);
    // The removal of a subtree in one statement (see Remove).
    bool PrepareSubtreeRemoval();
    // Appends the sub-node under a name known to be free and valid.
    NodeId InsertSubNode(NodeId parent, const std::string& name);
    // What the store keeps of taken sub-node names (m_numbered), kept up
    // after its own removals, dropped after anybody else's changes.
    void ReleaseName(NodeId removed, NodeId parent, const std::string& name);
    void DropStaleNumberedNames();

    // What tells whether the row last read (m_known) is still as read: the
    // connection's count of changed rows and the store's count of changes
    // taken back (rollbacks, failed statements).
    struct Stamp {
        long long changes = -1;
        long long undone = -1;
        bool operator==(const Stamp& other) const { return changes == other.changes && undone == other.undone; }
    };
    Stamp Now() const;
    void WatchChanges();
    void NoteUndoneChanges() { ++m_nUndoneChanges; }
    // The node row last read, as long as nothing changed since.
    struct KnownRow {
        NodeId id = kNoNode;
        NodeId parent = kNoNode;
        std::string name;
        bool hasUrl = false;
        std::string url;
        Stamp stamp;
        long long order = 0;  // in a run of sub-nodes only
    };
    bool Knows(NodeId node) const { return node != kNoNode && m_known.id == node && m_known.stamp == Now(); }
    void Remember(NodeId node, NodeId parent, const std::string& name, const Query& q, int urlColumn);
    // Sub-nodes read ahead by a walk: every sub-node of parent whose order
    // key lies in (after, the last entry's], in order, as of stamp; kept
    // across the removals of its own entries, which leave gaps (id kNoNode).
    struct SiblingRun {
        NodeId parent = kNoNode;
        long long after = 0;
        std::vector<KnownRow> entries;
        Stamp stamp;
    };
    bool NextFromRun(NodeId parent, long long after, SubNodeEntry& entry);
    // SQLITE_DONE when the run was read, else the failure.
    int ReadRun(NodeId parent, long long after, Query& q);
    void KeepRunAcross(NodeId removed, bool runWasCurrent);
    // SQLITE_ROW with m_known holding the node's row, SQLITE_DONE when there
    // is no such node, or the failure.
    int ReadNode(NodeId node);

    // The connection: query_only from the taking of the file's lock until
    // the gate opens (MayChange), so that nothing, the change log included,
    // writes to a file before its checks have passed.
    sqlite3* m_pDb;
    Opening m_opening = Opening::Looking;
    bool m_bRemovalTriggerReady = false;
    // Where the numbers of taken sub-node names go on, by parent; only
    // parents that were given a taken name have one. Stale once node rows
    // changed in ways the store was not told of, or a transaction was rolled
    // back; m_bOwnNodeWrite is set while the store writes node rows itself.
    std::unordered_map<NodeId, containers::NumberedNames> m_numbered;
    bool m_bNumberedStale = false;
    bool m_bOwnNodeWrite = false;
    KnownRow m_known;
    SiblingRun m_run;
    long long m_nUndoneChanges = 0;
    bool m_bBatchLost = false;
    std::string m_strLostBecause;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
    int m_nPrepareError = 0;
    bool m_bInBatch = false;
    // Opened to check a file that may not be written, as it is.
    bool m_bAsItIs = false;
    std::string m_strUnreadLog;
    // The connection's function that hands the rows of a scan to its sink.
    std::unique_ptr<ScanFunction> m_pScanFunction;
    bool m_bKeepFile = false;
    // The write-ahead log that opening made (there was none before).
    std::string m_strNewWal;
    // The file as SQLite opens it, the checks running beside the reading
    // (CheckingBeside only), and the first problem they found (Refused).
    std::string m_strFileName;
    std::unique_ptr<OpeningChecks> m_pChecks;
    std::string m_strCheckFailure;
    std::string m_strError;
};

}  // namespace geo2d::nodestore
