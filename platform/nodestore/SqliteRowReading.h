// Reading every node row and value row of a workspace file into StoreRows:
// the sinks that take each row where SQLite reads it (SqliteScan.h), for the
// store's own connection and for a peek, and the reading on a peek
// (SqlitePeek.h) on a thread of its own, while the store's caller takes the
// rows as they come (SqliteNodeStore::ReadRowsAsTheyCome). Internal to the
// node stores.
//
// RowReading's states: idle, reading (from Start until the thread is over),
// over, finished (Finish). While it reads, the thread owns the rows: the
// caller looks only at what WaitForNews has told it (the node rows once read,
// then the first value rows), and the value rows never move, since room for
// every row the table can hold is made before the first is read. The store
// writes nothing before the reading is over, as a peek needs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/nodestore/SqliteScan.h"
#include "platform/nodestore/StoreRows.h"

namespace geo2d::nodestore {

// Each row is filled where it stays: a row moved in would copy its short
// texts once more. Damaged rows are described in rows.problems.
class NodeRowSink : public FillingSink {
public:
    explicit NodeRowSink(StoreRows& rows) : m_rows(rows) {}

private:
    void Fill(sqlite3_value** columns) override;
    StoreRows& m_rows;
};

// What a value scan tells as it goes; false from Published stops the scan.
class ValueRowWatcher {
public:
    virtual bool Published(size_t read) = 0;

protected:
    ~ValueRowWatcher() = default;
};

// The value rows, with damaged ones described in problems. With a watcher,
// the rows never outgrow room: the scan stops at the row beyond it
// (Overflowed), and the watcher is told every kPublishEvery rows.
class ValueRowSink : public FillingSink {
public:
    static constexpr size_t kPublishEvery = 1024;

    ValueRowSink(StoreRows& rows, std::vector<std::string>& problems, const RowProgress& progress, size_t nodes,
                 size_t total, ValueRowWatcher* watcher = nullptr)
        : m_rows(rows), m_problems(problems), m_progress(progress), m_nNodes(nodes), m_nTotal(total),
          m_pWatcher(watcher) {}
    bool Overflowed() const { return m_bOverflowed; }

private:
    void Fill(sqlite3_value** columns) override;
    StoreRows& m_rows;
    std::vector<std::string>& m_problems;
    const RowProgress m_progress;
    size_t m_nNodes, m_nTotal;
    ValueRowWatcher* m_pWatcher;
    bool m_bOverflowed = false;
};

// Beyond these many nodes, or values per node, a table's highest id is
// checked against its number of rows.
constexpr size_t kPlausibleNodes = size_t(1) << 22;
constexpr size_t kPlausibleValuesPerNode = 64;
// How often a long read tells how far it has come.
constexpr size_t kProgressEvery = 1 << 14;

class RowReading final : private ValueRowWatcher {
public:
    struct News {
        bool nodesRead = false;
        size_t valuesRead = 0;
        bool over = false;
    };

    explicit RowReading(StoreRows& rows) : m_rows(rows) {}
    // Stops a reading still going, and waits for its thread.
    ~RowReading();
    RowReading(const RowReading&) = delete;
    RowReading& operator=(const RowReading&) = delete;

    // Caller's thread, idle: starts reading the file SQLite opens by name,
    // whose store holds its lock and writes nothing until the reading is
    // over. False, with nothing started, when no thread is to be had.
    bool Start(const std::string& name);
    // Caller's thread, reading: blocks until there is more than known, and
    // tells it.
    News WaitForNews(const News& known);
    // Caller's thread: blocks until the thread is over (its news may still
    // be told).
    void Join();
    // Caller's thread, over: the value rows' problems go into rows.problems.
    // True when every row was read; else false with why in error (SQLite's
    // message, as the store's own reading gives). An exception thrown while
    // reading (out of memory) is thrown again here.
    bool Finish(std::string& error);

private:
    void Read();
    bool ReadNodes(sqlite3* db, ScanFunction& function);
    bool ReadValues(sqlite3* db, ScanFunction& function);
    size_t ValueRoom(sqlite3* db);
    bool Published(size_t read) override;
    void Fail(sqlite3* db);
    void Over();

    StoreRows& m_rows;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    News m_news;
    bool m_bStopped = false;
    // The thread's own until it is over.
    std::vector<std::string> m_valueProblems;
    std::string m_strError;
    std::exception_ptr m_failure;
};

}  // namespace geo2d::nodestore
