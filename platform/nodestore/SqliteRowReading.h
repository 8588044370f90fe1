// Reading every node row and value row of a workspace file into StoreRows:
// the sinks that take each row where SQLite reads it (SqliteScan.h), for the
// store's own connection and for a peek, and the reading on peeks
// (SqlitePeek.h) on threads of their own, while the store's caller takes the
// rows as they come (SqliteNodeStore::ReadRowsAsTheyCome). Internal to the
// node stores.
//
// RowReading reads on three threads, each on a peek of its own: the first
// reads the node rows of the lower ids, then the value rows of the lower
// ids; the third reads the node rows of the higher ids, into the room the
// first made after its own; the second makes room for every value row,
// then reads the value rows of the higher ids into the room after the
// first's. Split so, the node rows come in about half the time one thread
// takes, and the value rows too, the first and second threads ending about
// together. A table whose ids are not dense (more than half of their span
// unused) is read whole by the first thread.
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
// texts once more. Damaged rows are described in rows.problems; read into
// the room [first, end) of rows.nodes made beforehand, in problems, and the
// scan stops at a row beyond the room (Overflowed).
class NodeRowSink : public FillingSink {
public:
    explicit NodeRowSink(StoreRows& rows) : m_rows(rows), m_problems(rows.problems) {}
    NodeRowSink(StoreRows& rows, std::vector<std::string>& problems, size_t first, size_t end)
        : m_rows(rows), m_problems(problems), m_bInRoom(true), m_nFirst(first), m_nEnd(end) {}
    bool Overflowed() const { return m_bOverflowed; }
    size_t Read() const { return m_nRead; }

private:
    void Fill(sqlite3_value** columns) override;
    StoreRows& m_rows;
    std::vector<std::string>& m_problems;
    const bool m_bInRoom = false;
    const size_t m_nFirst = 0, m_nEnd = 0;
    size_t m_nRead = 0;
    bool m_bOverflowed = false;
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

    explicit RowReading(StoreRows& rows)
        : m_rows(rows), m_first(*this), m_second(*this), m_lowerNodes(*this), m_upperNodes(*this) {}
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
    // Caller's thread: blocks until every thread is over (their news may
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
    // How a table's rows are read, made before any of them is: the rows of
    // the lower part go into [0, firstEnd), of ids below middle when split;
    // the rows of the higher into [firstEnd, room). The value rows' plan is
    // the second thread's, the node rows' the first's.
    struct Plan {
        bool made = false;
        size_t room = 0;
        size_t firstEnd = 0;
        long long middle = 0;
        bool split = false;
        // Its thread could not read the file: no row is read.
        bool failed = false;
    };
    // A plan is made whatever happens, so that no thread waits for it in
    // vain: one left unmade when its maker is done is made failed.
    class PlanMaker {
    public:
        PlanMaker(RowReading& reading, Plan& plan) : m_reading(reading), m_plan(plan) {}
        ~PlanMaker();
        PlanMaker(const PlanMaker&) = delete;
        PlanMaker& operator=(const PlanMaker&) = delete;

    private:
        RowReading& m_reading;
        Plan& m_plan;
    };

    void ReadFirst(const std::string& name);
    void ReadSecond(const std::string& name);
    void ReadUpperNodes(const std::string& name);
    template <typename Work>
    void RunPart(Part& part, Work work);
    bool ReadNodes(sqlite3* db, ScanFunction& function);
    bool SettleNodes();
    Plan PlanRows(sqlite3* db, const char* table, size_t headStart);
    void MakePlan(Plan& target, const Plan& plan);
    Plan WaitForPlan(const Plan& plan);
    void ReadNodePart(sqlite3* db, ScanFunction& function, Part& part, size_t first, size_t end, const char* sql,
                      std::initializer_list<long long> parameters);
    void ReadValues(sqlite3* db, ScanFunction& function, Part& part, size_t first, size_t end, const char* sql,
                    std::initializer_list<long long> parameters);
    bool Published(Part& part, size_t count);
    size_t InPlace() const;
    void Settle();

    StoreRows& m_rows;
    std::thread m_firstThread, m_secondThread, m_upperNodesThread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    News m_news;
    Plan m_plan, m_nodePlan;
    bool m_bStopped = false;
    // The first thread's, for the lower value rows (and how it ended); the
    // second's, for the higher value rows; the node rows of the first
    // thread, and of the third.
    Part m_first, m_second, m_lowerNodes, m_upperNodes;
};

}  // namespace geo2d::nodestore
