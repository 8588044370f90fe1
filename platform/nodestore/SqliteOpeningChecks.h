// The checks of a workspace file being opened: the check of the file's pages
// (SQLite's quick check), and the comparison of each index with its table,
// which the check of the pages leaves out. Internal to the node stores.
//
// Where a processor is to spare, the checks run on a peek (SqlitePeek.h) and
// a thread of their own while the store reads the rows on its own
// connection, and share that reading: the node indexes are compared with the
// node rows the store read, and the value index, summed as keyed hashes
// (EntryHash, SqliteScan.h), with the same sum of the value rows the store
// read (taken here, on the checks' thread, from the rows in memory).
// Whatever the store has not given by the time it waits is read by the
// checks themselves. Only an index whose sum or count disagrees with the
// rows', or that holds one key twice, is compared with them entry by entry,
// which names the row where they disagree. Where no thread is to be had, the
// same checks run on the store's connection, on its thread (CheckOpenedFile).
//
// OpeningChecks' states: idle, running (between Start and Wait), done. The
// store starts them once it holds the file's exclusive lock and writes
// nothing until it has waited for them; destroying them waits for them too.
// Every call is made on the store's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/nodestore/StoreRows.h"
#include "platform/threads/Mutex.h"

struct sqlite3;

namespace geo2d::nodestore {

struct ScanFunction;

// What the store's reading gives the checks, from the store's thread to the
// checks' own. The rows given stay unchanged until the checks are waited
// for; Take... blocks until the store gives them or closes.
class GivenRows {
public:
    GivenRows() = default;
    GivenRows(const GivenRows&) = delete;
    GivenRows& operator=(const GivenRows&) = delete;

    void GiveNodes(const std::vector<NodeRow>& nodes) EXCLUDES(m_mutex);
    // unsoundHash: the reading's sum of the unsound rows' hashes
    // (ValueRowSink::Hash).
    void GiveValues(const std::vector<ValueRow>& values, uint64_t unsoundHash) EXCLUDES(m_mutex);
    // Nothing more will be given.
    void Close() EXCLUDES(m_mutex);
    // The node rows given, or null when closed without them.
    const std::vector<NodeRow>* TakeNodes() EXCLUDES(m_mutex);
    // The value rows' count and the sum of all their hashes (ValueRowsHash),
    // taken on the calling thread; false when closed without them.
    bool TakeValues(size_t& count, uint64_t& hash) EXCLUDES(m_mutex);

private:
    threads::Mutex m_mutex;
    std::condition_variable m_changed;
    const std::vector<NodeRow>* m_pNodes GUARDED_BY(m_mutex) = nullptr;
    const std::vector<ValueRow>* m_pValues GUARDED_BY(m_mutex) = nullptr;
    bool m_bClosed GUARDED_BY(m_mutex) = false;
    uint64_t m_nUnsoundHash GUARDED_BY(m_mutex) = 0;
};

// Every check of the file open on db, in order, on the calling thread:
// one line per problem found, the pages first, then each index ("the file
// is corrupt (...)"). function is db's scan function (SqliteScan.h).
std::vector<std::string> CheckOpenedFile(sqlite3* db, ScanFunction& function, GivenRows& given);
// The indexes alone compared with the rows read on db, for a file opened
// only to be checked (unsoundHash as GivenRows::GiveValues'); problems as
// CheckOpenedFile's.
std::vector<std::string> CompareIndexesWithRows(sqlite3* db, ScanFunction& function, const StoreRows& rows,
                                                uint64_t unsoundHash);

class OpeningChecks {
public:
    OpeningChecks() = default;
    ~OpeningChecks();
    OpeningChecks(const OpeningChecks&) = delete;
    OpeningChecks& operator=(const OpeningChecks&) = delete;

    // Starts every check of the file SQLite opens by name, on a peek and a
    // thread of their own (StoreThreads.h). False, with nothing left
    // running, when no thread or no peek is to be had: the store then
    // checks on its own connection.
    bool Start(const std::string& name);
    void GiveNodeRows(const std::vector<NodeRow>& nodes) { m_given.GiveNodes(nodes); }
    void GiveValueRows(const std::vector<ValueRow>& values, uint64_t unsoundHash) {
        m_given.GiveValues(values, unsoundHash);
    }
    // Blocks until the checks are over; their problems, as CheckOpenedFile
    // gives them. An exception thrown in a check (out of memory) is thrown
    // again here.
    std::vector<std::string> Wait();
    // Blocks until the checks are over; true only when they ran to their
    // end and found nothing. For a store closed before it waited: a file
    // not known to be sound is left as it is.
    bool Passed();
    // Blocks until the checks are over, throwing nothing: for a store whose
    // reading failed, before the rows it gave go.
    void Join();

private:
    GivenRows m_given;
    std::thread m_thread;
    // The check thread's own until it is joined.
    std::vector<std::string> m_problems;
    std::exception_ptr m_failure;
};

}  // namespace geo2d::nodestore
