// Reading every node row and value row of a workspace file into StoreRows:
// the sinks that take each row where SQLite reads it (SqliteScan.h), for the
// store's own connection and for a peek, and the reading on peeks
// (SqlitePeek.h) on threads of their own, while the store's caller takes the
// rows as they come (SqliteNodeStore::ReadRowsAsTheyCome). Internal to the
// node stores.
//
// RowReading reads on three threads, each on a peek of its own. The node
// rows are read in two halves of their ids, the lower by the first thread
// and the higher by the third, into room the first makes for the span of
// their ids, and told once both are in. The value rows are read in pieces
// of consecutive ids by the first thread, once its node rows are in, and by
// the second, from the start: each takes the next piece no thread has
// taken, and the pieces go into rows.values in their order, each once its
// turn comes, so that the rows in place grow as fast as both threads read.
// A table whose ids are not dense (more than half of their span unused) has
// its node rows read whole by the first thread.
//
// RowReading's states: idle, reading (from Start until every thread is
// over), over, finished (Finish). While it reads, the threads own the rows:
// the caller looks only at what WaitForNews has told it (the node rows once
// read, then the first value rows), and the value rows never move, since
// room for every one is made before the first is placed. The store writes
// nothing before the reading is over, as a peek needs, so every thread
// reads the same rows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/nodestore/SqlitePeek.h"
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

// The value rows, with damaged ones described in problems, appended to
// values.
class ValueRowSink : public FillingSink {
public:
    ValueRowSink(std::vector<ValueRow>& values, std::vector<std::string>& problems,
                 const RowProgress& progress = RowProgress(), size_t nodes = 0, size_t total = 0)
        : m_values(values), m_problems(problems), m_progress(progress), m_nNodes(nodes), m_nTotal(total) {}
    // The sum of the rows' EntryHash, for the check of the value index.
    uint64_t Hash() const { return m_nHash; }

private:
    void Fill(sqlite3_value** columns) override;
    std::vector<ValueRow>& m_values;
    std::vector<std::string>& m_problems;
    const RowProgress m_progress;
    size_t m_nNodes, m_nTotal;
    uint64_t m_nHash = 0;
};

// Beyond these many nodes, or values per node, a table's highest id is
// checked against its number of rows.
constexpr size_t kPlausibleNodes = size_t(1) << 22;
constexpr size_t kPlausibleValuesPerNode = 64;
// How often a long read tells how far it has come.
constexpr size_t kProgressEvery = 1 << 14;

class RowReading final {
public:
    // About how many value rows each piece holds.
    static constexpr size_t kRowsPerPiece = 4096;

    struct News {
        bool nodesRead = false;
        size_t valuesRead = 0;
        // The room made for the value rows: no more can come.
        size_t valueRoom = 0;
        bool over = false;
    };

    explicit RowReading(StoreRows& rows) : m_rows(rows) {}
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
    // What a thread read, and how it ended; its own until it is done.
    struct Part {
        std::vector<std::string> problems;
        std::string error;
        std::exception_ptr failure;
        // Under the mutex, of a node half: the rows it read.
        size_t read = 0;
        // Of a value part: the sum of its rows' EntryHash.
        uint64_t hash = 0;
        // Every row it was to read was read.
        bool whole = false;
        bool done = false;
    };
    // How the node rows are read, made by the first thread before any of
    // them is: the rows of the lower ids go into [0, firstEnd), of ids below
    // middle when split, the rows of the higher into [firstEnd, room).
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
    // A piece of the value rows, read apart and waiting for its turn.
    struct Piece {
        std::vector<ValueRow> rows;
        std::vector<std::string> problems;
    };
    // The value rows in pieces of consecutive ids, made by the second
    // thread before any of them is read. Each thread reading values takes
    // the next piece no thread has taken, and the pieces are moved into
    // rows.values in their order as each one's turn comes, so that the rows
    // in place grow as fast as both threads read.
    struct Pieces {
        bool made = false;
        bool failed = false;
        size_t rows = 0;
        size_t count = 0;
        long long lowest = 0, highest = 0;
        unsigned long long width = 0;
        size_t nextToTake = 0, nextToPlace = 0;
        std::map<size_t, Piece> waiting;
    };

    void ReadFirst(const std::string& name);
    void ReadSecond(const std::string& name);
    void ReadUpperNodes(const std::string& name);
    Peek OpenForReading(const std::string& name, Part& part);
    template <typename Work>
    void RunPart(Part& part, Work work);
    bool ReadNodes(sqlite3* db, ScanFunction& function);
    bool SettleNodes();
    Plan PlanNodes(sqlite3* db);
    void MakePlan(Plan& target, const Plan& plan);
    Plan WaitForPlan(const Plan& plan);
    void ReadNodePart(sqlite3* db, ScanFunction& function, Part& part, size_t first, size_t end, const char* sql,
                      std::initializer_list<long long> parameters);
    bool PlanPieces(sqlite3* db);
    void MakePieces(const Pieces& pieces);
    bool WaitForPieces();
    void ReadPieces(sqlite3* db, ScanFunction& function, Part& part);
    bool TakePiece(size_t& piece, long long& first, long long& last);
    void PlacePiece(size_t at, Piece&& piece);

    StoreRows& m_rows;
    std::thread m_firstThread, m_secondThread, m_upperNodesThread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    News m_news;
    Plan m_nodePlan;
    Pieces m_pieces;
    bool m_bStopped = false;
    // A piece could not be read: no more are taken.
    bool m_bPieceFailed = false;
    // The first thread's, for the lower node rows and its value rows; the
    // second's, for its value rows; the node rows of each half.
    Part m_first, m_second, m_lowerNodes, m_upperNodes;
    // Under the mutex: the value rows' problems in their order, and why
    // the value rows could not all be placed.
    std::vector<std::string> m_valueProblems;
    std::string m_strPlacingError;
};

}  // namespace geo2d::nodestore
