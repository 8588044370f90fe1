// Reading every node row and value row of a workspace file into StoreRows:
// the sinks that take each row where SQLite reads it (SqliteScan.h), for the
// store's own connection and for a peek, and the reading on peeks
// (SqlitePeek.h) on threads of their own, while the store's caller takes the
// rows as they come (SqliteNodeStore::ReadRowsAsTheyCome). Internal to the
// node stores.
//
// RowReading reads on two threads, each on a peek of its own: the first
// reads the node rows, then the value rows of the lower ids; the second
// makes room for every value row the table can hold, then reads the value
// rows of the higher ids into the room after the first's. Split so, the two
// end about together, and the value rows come in about half the time one
// thread takes. A table whose ids are not dense (more than half of their
// span unused) is read whole by the first thread.
//
// RowReading's states: idle, reading (from Start until both threads are
// over), over, finished (Finish). While it reads, the threads own the rows:
// the caller looks only at what WaitForNews has told it (the node rows once
// read, then the first value rows), and the value rows never move, since
// every row is read into room made before the first is read. The value rows
// of the higher ids are told once those of the lower ids are all in, and
// follow on from them. The store writes nothing before the reading is over,
// as a peek needs, so both threads read the same rows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <initializer_list>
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

// What a value scan tells as it goes, on the scan's thread; false from
// Published stops the scan.
class ValueRowWatcher {
public:
    virtual bool Published(size_t read) = 0;

protected:
    ~ValueRowWatcher() = default;
};

// The value rows, with damaged ones described in problems: appended to
// rows.values (the store's own reading), or read into the room [first, end)
// of rows.values made beforehand (Room), where the scan stops at a row
// beyond the room (Overflowed) and the watcher is told every kPublishEvery
// rows how many are in.
class ValueRowSink : public FillingSink {
public:
    static constexpr size_t kPublishEvery = 1024;
    struct Room {
        size_t first;
        size_t end;
        ValueRowWatcher* watcher;
    };

    ValueRowSink(StoreRows& rows, std::vector<std::string>& problems, const RowProgress& progress, size_t nodes,
                 size_t total)
        : m_rows(rows), m_problems(problems), m_progress(progress), m_nNodes(nodes), m_nTotal(total) {}
    ValueRowSink(StoreRows& rows, std::vector<std::string>& problems, const Room& room)
        : m_rows(rows), m_problems(problems), m_nNodes(0), m_nTotal(0), m_bInRoom(true), m_room(room) {}
    bool Overflowed() const { return m_bOverflowed; }
    size_t Read() const { return m_nRead; }
    // The sum of the rows' EntryHash, for the check of the value index.
    uint64_t Hash() const { return m_nHash; }

private:
    void Fill(sqlite3_value** columns) override;
    ValueRow* NextRow();
    StoreRows& m_rows;
    std::vector<std::string>& m_problems;
    const RowProgress m_progress;
    size_t m_nNodes, m_nTotal;
    const bool m_bInRoom = false;
    const Room m_room{0, 0, nullptr};
    size_t m_nRead = 0;
    uint64_t m_nHash = 0;
    bool m_bOverflowed = false;
};

// Beyond these many nodes, or values per node, a table's highest id is
// checked against its number of rows.
constexpr size_t kPlausibleNodes = size_t(1) << 22;
constexpr size_t kPlausibleValuesPerNode = 64;
// How often a long read tells how far it has come.
constexpr size_t kProgressEvery = 1 << 14;

class RowReading final {
public:
    struct News {
        bool nodesRead = false;
        size_t valuesRead = 0;
        // The room made for the value rows: no more can come.
        size_t valueRoom = 0;
        bool over = false;
    };

    explicit RowReading(StoreRows& rows) : m_rows(rows), m_first(*this), m_second(*this) {}
    // Stops a reading still going, and waits for its threads.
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
    // Caller's thread: blocks until both threads are over (their news may
    // still be told).
    void Join();
    // Caller's thread, over: the value rows' problems go into rows.problems.
    // True when every row was read; else false with why in error (SQLite's
    // message, as the store's own reading gives). An exception thrown while
    // reading (out of memory) is thrown again here.
    bool Finish(std::string& error);
    // Caller's thread, finished with true: the sum of every value row's
    // EntryHash (SqliteScan.h), for the check of the value index.
    uint64_t ValueHash() const { return m_first.hash + m_second.hash; }

private:
    // What each thread read, and how it ended; its own until it is done.
    struct Part final : ValueRowWatcher {
        explicit Part(RowReading& reading) : reading(reading) {}
        bool Published(size_t count) override { return reading.Published(*this, count); }
        RowReading& reading;
        std::vector<std::string> problems;
        std::string error;
        std::exception_ptr failure;
        // Under the mutex: the value rows read so far, told every
        // kPublishEvery rows and at the end.
        size_t read = 0;
        uint64_t hash = 0;
        // Every row it was to read was read.
        bool whole = false;
        bool done = false;
    };
    // Made by the second thread before any value row is read. The first
    // part's rows go into [0, firstEnd), of ids below middle when split;
    // the second's into [firstEnd, room).
    struct Plan {
        bool made = false;
        size_t room = 0;
        size_t firstEnd = 0;
        long long middle = 0;
        bool split = false;
        // The second thread could not read the file: no value row is read.
        bool failed = false;
    };

    void ReadFirst(const std::string& name);
    void ReadSecond(const std::string& name);
    template <typename Work>
    void RunPart(Part& part, Work work);
    bool ReadNodes(sqlite3* db, ScanFunction& function);
    Plan PlanValues(sqlite3* db);
    void MakePlan(const Plan& plan);
    Plan WaitForPlan();
    void ReadValues(sqlite3* db, ScanFunction& function, Part& part, size_t first, size_t end, const char* sql,
                    std::initializer_list<long long> parameters);
    bool Published(Part& part, size_t count);
    size_t InPlace() const;
    void Settle();

    StoreRows& m_rows;
    std::thread m_firstThread, m_secondThread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    News m_news;
    Plan m_plan;
    bool m_bStopped = false;
    Part m_first, m_second;
};

}  // namespace geo2d::nodestore
