// Reading a table or an index of a workspace file in one scan, and the
// comparison of an index with the rows of its table, for the store's own
// connection and for the peeks that check a file while the store reads it
// (SqlitePeek.h). Internal to the node stores.
//
// The rows never leave SQLite one by one: the statement's condition is the
// connection's own function geo2d_take (registered on the first scan, never
// in the file), which hands each row's columns to a sink where the scan reads
// them, and the statement steps to a row only when the sink stops it, which
// costs less than stepping to every row and reading its columns through the
// statement.
//
// A scan runs on the thread that uses its connection; nothing here is shared
// between connections.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>


namespace geo2d::nodestore {

// A statement made for one use, finalized however the use ends (an
// allocation failing in the middle throws): one left open would keep the
// file locked for good.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// SQLITE_OK with statement holding sql prepared on db, else the failure
// with statement empty.
inline int Prepare(sqlite3* db, const char* sql, Statement& statement) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    statement.reset(rc == SQLITE_OK ? raw : nullptr);
    if (rc != SQLITE_OK) sqlite3_finalize(raw);
    return rc;
}

class ScanSink;
// The function geo2d_take of one connection, and the sink of the scan that
// runs on it.
struct ScanFunction {
    ScanSink* running = nullptr;
    bool registered = false;
};

// What a scan hands each row to, inside SQLite. Take gets the row's columns
// and answers true to stop the scan there; it is called from SQLite's own
// code, so it never throws.
class ScanSink {
public:
    virtual bool Take(sqlite3_value** columns) noexcept = 0;

protected:
    ~ScanSink() = default;
};

// A sink that may run out of memory: what it throws is kept, the scan
// stopped, and the exception thrown again once SQLite is left.
class FillingSink : public ScanSink {
public:
    bool Take(sqlite3_value** columns) noexcept override {
        try {
            Fill(columns);
            return false;
        } catch (...) {
            m_failure = std::current_exception();
            return true;
        }
    }
    void RethrowAnyFailure() const {
        if (m_failure) std::rethrow_exception(m_failure);
    }

protected:
    ~FillingSink() = default;
    virtual void Fill(sqlite3_value** columns) = 0;

private:
    std::exception_ptr m_failure;
};

// Registers geo2d_take on db once; SQLITE_OK, or the failure.
inline int RegisterScanFunction(sqlite3* db, ScanFunction& function) {
    if (function.registered) return SQLITE_OK;
    auto take = [](sqlite3_context* context, int, sqlite3_value** columns) {
        ScanSink* running = static_cast<ScanFunction*>(sqlite3_user_data(context))->running;
        sqlite3_result_int(context, running && running->Take(columns) ? 1 : 0);
    };
    const int rc = sqlite3_create_function_v2(db, "geo2d_take", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &function, take,
                                              nullptr, nullptr, nullptr);
    function.registered = rc == SQLITE_OK;
    return rc;
}

// The sink is the scan's only while the scan runs, however it ends.
class RunningScan {
public:
    RunningScan(ScanFunction& function, ScanSink& sink) : m_function(function) { m_function.running = &sink; }
    ~RunningScan() { m_function.running = nullptr; }
    RunningScan(const RunningScan&) = delete;
    RunningScan& operator=(const RunningScan&) = delete;

private:
    ScanFunction& m_function;
};

// One scan on db, with function registered on it and the statement's
// parameters bound in their order; SQLITE_DONE when every row was taken,
// SQLITE_ROW when the sink stopped it, else the failure.
inline int ScanOn(sqlite3* db, ScanFunction& function, const char* sql, ScanSink& sink,
                  std::initializer_list<long long> parameters = {}) {
    int rc = RegisterScanFunction(db, function);
    if (rc != SQLITE_OK) return rc;
    Statement statement;
    if ((rc = Prepare(db, sql, statement)) != SQLITE_OK) return rc;
    int at = 0;
    for (long long parameter : parameters)
        if ((rc = sqlite3_bind_int64(statement.get(), ++at, parameter)) != SQLITE_OK) return rc;
    RunningScan running(function, sink);
    return sqlite3_step(statement.get());
}

// The single whole number sql gives; false when it gives none (NULL
// included) or fails.
inline bool OneNumber(sqlite3* db, const char* sql, long long& number) {
    Statement statement;
    if (Prepare(db, sql, statement) != SQLITE_OK || sqlite3_step(statement.get()) != SQLITE_ROW ||
        sqlite3_column_type(statement.get(), 0) != SQLITE_INTEGER)
        return false;
    number = sqlite3_column_int64(statement.get(), 0);
    return true;
}

inline bool IsInteger(sqlite3_value* entry, long long value) {
    return sqlite3_value_type(entry) == SQLITE_INTEGER && sqlite3_value_int64(entry) == value;
}

inline bool IsBytes(sqlite3_value* entry, const char* data, size_t size) {
    if (sqlite3_value_type(entry) != SQLITE_BLOB) return false;
    const void* bytes = sqlite3_value_blob(entry);
    return static_cast<size_t>(sqlite3_value_bytes(entry)) == size && (size == 0 || std::memcmp(bytes, data, size) == 0);
}

inline bool IsBytes(sqlite3_value* entry, const std::string& value) { return IsBytes(entry, value.data(), value.size()); }

// A keyed hash of a value row's key and id, the same whether taken from the
// row (id, node, name) or from its entry in the value index (node, name,
// id): the sum of the rows' hashes equals the sum of the entries' when the
// index holds every row once under its key, and differs, but for a chance of
// one in 2^64, when it does not. The key is drawn once per process, so that
// no file can be made to agree with an index it disagrees with. Columns are
// hashed with their kinds: a whole number and the same digits as text differ.
//
// Each column goes into one chain of multiplications by an odd constant
// (each step a bijection of what came before, so that no two inputs of one
// length meet on the way), begun from the key, and one mix at the end
// spreads the chain's state over every bit: one mix per row, not per column.
//
// OfKey is the same hash of a row kept in memory whose node is a whole
// number and whose name is bytes (a sound value row): the checks sum the
// rows the store read without the reading taking their hashes.
class EntryHash {
public:
    static uint64_t Of(sqlite3_value* node, sqlite3_value* name, sqlite3_value* id) noexcept {
        uint64_t chain = Key();
        chain = Column(node, chain);
        chain = Column(name, chain);
        return Mix(Column(id, chain));
    }
    static uint64_t OfKey(long long node, const std::string& name, long long id) noexcept {
        uint64_t chain = Integer(Key(), node);
        chain = Bytes(chain, SQLITE_BLOB, reinterpret_cast<const unsigned char*>(name.data()), name.size());
        return Mix(Integer(chain, id));
    }

private:
    static constexpr uint64_t kOdd = 0x9e3779b97f4a7c15ULL;
    static uint64_t Key() noexcept;
    static uint64_t Step(uint64_t chain, uint64_t word) noexcept { return (chain ^ word) * kOdd; }
    static uint64_t Mix(uint64_t x) noexcept {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    static uint64_t Integer(uint64_t chain, long long value) noexcept {
        return Step(Step(chain, SQLITE_INTEGER), static_cast<uint64_t>(value));
    }
    // Whole words first, each one load; the last few bytes, padded with
    // zeros, make one word more.
    static uint64_t Bytes(uint64_t chain, int type, const unsigned char* bytes, size_t size) noexcept {
        chain = Step(chain, static_cast<uint64_t>(type) << 56 ^ size);
        if (!bytes) return chain;
        size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + at, 8);
            chain = Step(chain, word);
        }
        if (at == size) return chain;
        uint64_t last = 0;
        for (size_t shift = 0; at < size; ++at, shift += 8) last |= static_cast<uint64_t>(bytes[at]) << shift;
        return Step(chain, last);
    }
    static uint64_t Column(sqlite3_value* column, uint64_t chain) noexcept {
        const int type = sqlite3_value_type(column);
        if (type == SQLITE_INTEGER) return Integer(chain, sqlite3_value_int64(column));
        if (type == SQLITE_FLOAT) {
            const double real = sqlite3_value_double(column);
            uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            return Step(Step(chain, SQLITE_FLOAT), bits);
        }
        if (type == SQLITE_NULL) return Step(chain, SQLITE_NULL);
        const unsigned char* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(column));
        return Bytes(chain, type, bytes, static_cast<size_t>(sqlite3_value_bytes(column)));
    }
};

// Where the row of each id sits among rows sorted by id. Ids are dense as a
// rule (never reused, few removed), and a table of positions finds them at
// once; a damaged file's ids may lie far apart (one row of id 2^40), and
// then a search of the rows finds them, with no table that large.
//
// Keys, here and below, is what an index is compared with: Size(), and for
// each position i in increasing id order Id(i), Sound(i) (its columns are of
// the kinds the store writes), Matches(entry, i) (the entry's key columns
// equal the row's, kinds and values) and SameKey(i, j).
template <typename Keys>
class RowsById {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit RowsById(const Keys& keys) : m_keys(keys) {
        const size_t count = keys.Size();
        const long long highest = count == 0 ? 0 : keys.Id(count - 1);
        if (highest < 0 || static_cast<unsigned long long>(highest) > 2 * count + 1024) return;
        m_positions.assign(static_cast<size_t>(highest) + 1, kNone);
        for (size_t i = 0; i < count; ++i)
            if (keys.Id(i) >= 0) m_positions[static_cast<size_t>(keys.Id(i))] = static_cast<uint32_t>(i);
        m_bTable = true;
    }

    // The position of the row of that id, or kNone. Ids below 0 (never
    // written by the store, but no damage) are searched for.
    uint32_t Find(long long id) const noexcept {
        if (m_bTable && id >= 0)
            return static_cast<size_t>(id) < m_positions.size() ? m_positions[static_cast<size_t>(id)] : kNone;
        size_t low = 0, high = m_keys.Size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (m_keys.Id(middle) < id) low = middle + 1;
            else high = middle;
        }
        return low < m_keys.Size() && m_keys.Id(low) == id ? static_cast<uint32_t>(low) : kNone;
    }

private:
    const Keys& m_keys;
    bool m_bTable = false;
    std::vector<uint32_t> m_positions;
};

// The comparison of one index with the rows of its table, entry by entry in
// index order: each entry has the key of its own row, every row has one
// entry, and no two entries share a key (consecutive in the index when they
// do). The entries come as their key columns, then the rowid.
//
// The index is scanned with the comparison as its sink, which stops the scan
// at the first entry that disagrees. It allocates nothing while it compares
// and keeps only that entry's row; the message is made once the scan is over.
template <typename Keys>
class IndexComparison : public ScanSink {
public:
    IndexComparison(const char* index, const char* table, const Keys& keys, int rowidColumn)
        : m_index(index), m_table(table), m_keys(keys), m_byId(keys), m_seen(keys.Size(), 0),
          m_nRowidColumn(rowidColumn) {}

    bool Take(sqlite3_value** entry) noexcept override {
        ++m_nEntries;
        m_nAt = sqlite3_value_int64(entry[m_nRowidColumn]);
        const uint32_t at = m_byId.Find(m_nAt);
        if (at == RowsById<Keys>::kNone || m_seen[at] || (m_keys.Sound(at) && !m_keys.Matches(entry, at)))
            return m_bDisagrees = true;
        if (m_nPrevious != RowsById<Keys>::kNone && m_keys.Sound(m_nPrevious) && m_keys.Sound(at) &&
            m_keys.SameKey(m_nPrevious, at))
            return m_bDisagrees = m_bKeyTwice = true;
        m_seen[at] = 1;
        m_nPrevious = at;
        return false;
    }

    // "" when the index agrees with the rows; rc is how the scan ended
    // (SQLITE_DONE when every entry was taken), error SQLite's message then.
    std::string Problem(int rc, const char* error) const {
        const std::string problem = EntryProblem(rc, error);
        return problem.empty() ? CountProblem(m_nEntries) : problem;
    }

    // An index may be compared in parts, each a comparison over the entries
    // of a range of keys: then each part's EntryProblem, then the rows seen
    // by two parts, then the count of every part's entries.
    std::string EntryProblem(int rc, const char* error) const {
        if (m_bKeyTwice) return Disagrees() + ": one key twice, at row " + std::to_string(m_nAt) + ")";
        if (m_bDisagrees) return RowProblem(m_nAt);
        if (rc != SQLITE_DONE) return Disagrees() + ": " + error + ")";
        return std::string();
    }
    std::string RowProblem(long long id) const { return Disagrees() + " at row " + std::to_string(id) + ")"; }
    std::string CountProblem(size_t entries) const {
        if (entries == m_keys.Size()) return std::string();
        return Disagrees() + ": " + std::to_string(entries) + " entries for " + std::to_string(m_keys.Size()) + " rows)";
    }
    size_t Entries() const { return m_nEntries; }
    // Whether an entry of the row at that position was taken.
    bool Seen(size_t position) const { return m_seen[position] != 0; }

private:
    std::string Disagrees() const {
        return std::string("the file is corrupt (the index ") + m_index + " disagrees with the table " + m_table;
    }

    const char* m_index;
    const char* m_table;
    const Keys& m_keys;
    const RowsById<Keys> m_byId;
    std::vector<char> m_seen;
    int m_nRowidColumn;
    uint32_t m_nPrevious = RowsById<Keys>::kNone;
    size_t m_nEntries = 0;
    long long m_nAt = 0;
    bool m_bDisagrees = false;
    bool m_bKeyTwice = false;
};

}  // namespace geo2d::nodestore
