// The change log of an SQLite workspace store: what each command of a host
// changed in the store's node and value tables, captured as an SQLite
// changeset inside the command's own transaction and kept in a table of the
// same file. A recorded change and the change itself therefore commit
// together or not at all, and the log survives restarts and crashes.
//
// The table undo_history (made on the first append) holds one row per
// recorded command:
//   number   INTEGER PRIMARY KEY, increasing in the order the commands ran,
//            without gaps
//   undone   0 or 1
//   bytes    the size of the changeset
//   upto     the sizes of this row's changeset and of every older one
//   label    BLOB, what the command did, for people (code page 936)
//   changes  BLOB, the changeset as the command made it (forward)
//   checksum INTEGER, the 64-bit XXH3 hash of the number (8 bytes, least
//            significant first), the label's size (the same), the label and
//            the changes (Checksum); NULL in rows kept before rows had one,
//            which are read unchecked (HistoryRow::checked)
// Invariant: every undone row comes after every row that is not undone; the
// cursor stands between the two runs (the undone rows are the redo tail).
// Append keeps it: it drops the redo tail before adding the new row, then
// trims the oldest rows beyond the bounds (never the new one). Marking rows
// undone or done again is the caller's, from the cursor outwards.
//
// States: idle, or capturing (from StartCapture to EndCapture or
// CancelCapture), one capture at a time and only inside the store's batch.
// The log borrows the store's connection: it must not outlive the mount.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/nodestore/NodeStoreBackend.h"

struct sqlite3;
struct sqlite3_session;

namespace geo2d::nodestore {

class SqliteNodeStore;

struct HistoryRow {
    long long number = 0;
    std::string label;
    bool undone = false;
    long long bytes = 0;  // size of the changeset
    // Whether the row keeps a checksum to check its label and changes by.
    bool checked = false;
};

struct HistoryBounds {
    long long commands = 1000;
    long long bytes = 64LL << 20;
};

class SqliteChangeLog {
public:
    // The log of the store mounted under name; null when no SQLite store is
    // mounted there (an in-memory store keeps no log).
    static std::unique_ptr<SqliteChangeLog> ForStore(const std::string& name);
    // The statement that makes the history table, for the check of a file's
    // schema (SqliteSchema.h).
    static const char* TableStatement();
    // The log of a store that is not mounted (a file being checked); it
    // borrows the store, which must outlive it.
    static std::unique_ptr<SqliteChangeLog> Of(SqliteNodeStore& store);
    SqliteChangeLog(const SqliteChangeLog&) = delete;
    SqliteChangeLog& operator=(const SqliteChangeLog&) = delete;
    // Cancels a capture still running.
    ~SqliteChangeLog();

    // Records every change of the node and value tables from now on.
    // Precondition: idle, inside a batch.
    bool StartCapture();
    // The changes since StartCapture, "" when nothing changed; back to idle.
    bool EndCapture(std::string& changeset);
    void CancelCapture();
    bool Capturing() const { return m_pSession != nullptr; }

    // Drops the redo tail, adds the row, trims beyond bounds. Inside a batch.
    bool Append(const std::string& label, const std::string& changeset, const HistoryBounds& bounds);
    // Every row, oldest first; none when nothing was ever recorded.
    bool ReadRows(std::vector<HistoryRow>& rows);
    // The row's changes; false with why when its checksum does not match.
    bool ReadChanges(long long number, std::string& changeset);
    // Why a changeset read from the history cannot be used (it records no
    // change, is malformed, or reaches other tables than the node and value
    // tables), or "" when it can.
    static std::string Damage(const std::string& changeset);
    // Every row checked as an undo or redo checks it before use: one line
    // (CP936) per damaged row in problems. False when the history cannot be
    // read.
    bool CheckRows(std::vector<std::string>& problems);
    // The checksum that a row numbered number keeps of its label and changes.
    static long long Checksum(long long number, const std::string& label, const std::string& changeset);
    bool MarkUndone(long long number, bool undone);

    enum class Applied { Done, Conflict, Failed };
    // Applies a changeset, or its inverse, to the node and value tables. A
    // row that is not as the changeset expects it (the workspace changed
    // since) is a Conflict; on Conflict and Failed nothing of it stays.
    Applied Apply(const std::string& changeset, bool inverted);
    // The nodes whose rows or values the changesets touch, each once.
    bool TouchedNodes(const std::vector<std::string>& changesets, std::vector<NodeId>& nodes);

    std::string LastError() const { return m_strError; }

private:
    explicit SqliteChangeLog(SqliteNodeStore& store);
    bool Exec(const char* sql);
    bool Fail(const std::string& what);
    bool FailFromDb();
    bool HasTable(bool& has);
    bool HasChecksums(bool& has);
    bool NodeOfValueRow(long long row, NodeId& node);

    SqliteNodeStore& m_store;
    sqlite3* m_pDb;
    sqlite3_session* m_pSession = nullptr;
    std::string m_strError;
};

}  // namespace geo2d::nodestore
