// The checks of a file being opened, each on a peek and a thread of its own;
// see SqliteOpeningChecks.h.
#include "platform/nodestore/SqliteOpeningChecks.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <iterator>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/nodestore/SqlitePeek.h"
#include "platform/nodestore/SqliteScan.h"

namespace geo2d::nodestore {

namespace {

std::string Corrupt(const std::string& what) {
    std::string line = what;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return "the file is corrupt (" + line + ")";
}

// Why a check's statement failed: damage, or what kept it from running.
std::string ScanProblem(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return Corrupt(sqlite3_errmsg(db));
    return std::string("the file could not be checked (") + sqlite3_errmsg(db) + ")";
}

// The check of every page of the file.
std::string CheckPages(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (prepared != SQLITE_OK) return ScanProblem(db, prepared);
    const int rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) return ScanProblem(db, rc);
    const unsigned char* line = sqlite3_column_text(raw, 0);
    const std::string verdict = line ? reinterpret_cast<const char*>(line) : "";
    return verdict == "ok" ? std::string() : Corrupt(verdict);
}

// The keys of the node table's rows, in id order, for both of its indexes.
struct NodeKey {
    long long id = 0;
    long long parent = 0;
    long long order = 0;
    std::string name;
    bool sound = true;
};

class NodeKeySink : public FillingSink {
public:
    explicit NodeKeySink(std::vector<NodeKey>& keys) : m_keys(keys) {}

private:
    void Fill(sqlite3_value** c) override {
        NodeKey& key = m_keys.emplace_back();
        key.id = sqlite3_value_int64(c[0]);
        key.parent = sqlite3_value_int64(c[1]);
        key.order = sqlite3_value_int64(c[2]);
        key.sound = sqlite3_value_type(c[1]) == SQLITE_INTEGER && sqlite3_value_type(c[2]) == SQLITE_INTEGER &&
                    sqlite3_value_type(c[3]) == SQLITE_BLOB;
        const char* name = key.sound ? static_cast<const char*>(sqlite3_value_blob(c[3])) : nullptr;
        if (name) key.name.assign(name, static_cast<size_t>(sqlite3_value_bytes(c[3])));
    }
    std::vector<NodeKey>& m_keys;
};

// The node rows as node_by_name (byName) or node_by_order sees them.
class NodeKeys {
public:
    NodeKeys(const std::vector<NodeKey>& keys, bool byName) : m_keys(keys), m_bByName(byName) {}
    size_t Size() const { return m_keys.size(); }
    long long Id(size_t i) const { return m_keys[i].id; }
    bool Sound(size_t i) const { return m_keys[i].sound; }
    bool Matches(sqlite3_value** e, size_t i) const {
        const NodeKey& key = m_keys[i];
        return IsInteger(e[0], key.parent) && (m_bByName ? IsBytes(e[1], key.name) : IsInteger(e[1], key.order));
    }
    bool SameKey(size_t i, size_t j) const {
        const NodeKey& a = m_keys[i];
        const NodeKey& b = m_keys[j];
        return a.parent == b.parent && (m_bByName ? a.name == b.name : a.order == b.order);
    }

private:
    const std::vector<NodeKey>& m_keys;
    bool m_bByName;
};

template <typename Keys>
std::string CompareIndex(sqlite3* db, ScanFunction& function, const char* index, const char* table, const char* sql,
                         const Keys& keys) {
    IndexComparison<Keys> comparison(index, table, keys, 2);
    const int rc = ScanOn(db, function, sql, comparison);
    return comparison.Problem(rc == SQLITE_ROW ? SQLITE_DONE : rc, sqlite3_errmsg(db));
}

// The table is read, never an index that covers the columns read: the
// index is what the rows are compared with.
void CheckNodeIndexes(sqlite3* db, sqlite3*, OpeningChecks::GivenRows&, std::string& problem) {
    ScanFunction function;
    std::vector<NodeKey> keys;
    NodeKeySink sink(keys);
    const int rc = ScanOn(db, function, "SELECT 1 FROM node NOT INDEXED WHERE geo2d_take(id, parent, ord, name)", sink);
    sink.RethrowAnyFailure();
    if (rc != SQLITE_DONE) {
        problem = ScanProblem(db, rc);
        return;
    }
    problem = CompareIndex(db, function, "node_by_name", "node",
                           "SELECT 1 FROM node INDEXED BY node_by_name WHERE geo2d_take(parent, name, id)",
                           NodeKeys(keys, true));
    if (!problem.empty()) return;
    problem = CompareIndex(db, function, "node_by_order", "node",
                           "SELECT 1 FROM node INDEXED BY node_by_order WHERE geo2d_take(parent, ord, id)",
                           NodeKeys(keys, false));
}

// The keys of the value table's rows, in id order; the few names values
// have are kept once each.
struct ValueKey {
    long long id = 0;
    long long node = 0;
    uint32_t name = 0;
    bool sound = true;
};

class ValueKeySink : public FillingSink {
public:
    ValueKeySink(std::vector<ValueKey>& keys, std::vector<std::string>& names) : m_keys(keys), m_names(names) {}

private:
    void Fill(sqlite3_value** c) override {
        ValueKey& key = m_keys.emplace_back();
        key.id = sqlite3_value_int64(c[0]);
        key.node = sqlite3_value_int64(c[1]);
        key.sound = sqlite3_value_type(c[1]) == SQLITE_INTEGER && sqlite3_value_type(c[2]) == SQLITE_BLOB;
        if (key.sound) key.name = NameOf(c[2]);
    }
    // A node's values come mostly in the order of the one before: the name
    // after the last one found is tried first.
    uint32_t NameOf(sqlite3_value* column) {
        const char* data = static_cast<const char*>(sqlite3_value_blob(column));
        const size_t size = static_cast<size_t>(sqlite3_value_bytes(column));
        const uint32_t next = m_nLast + 1 < m_names.size() ? m_nLast + 1 : 0;
        if (next < m_names.size() && IsBytes(column, m_names[next])) return m_nLast = next;
        std::string name(data ? data : "", size);
        auto found = m_index.find(name);
        if (found != m_index.end()) return m_nLast = found->second;
        const uint32_t added = static_cast<uint32_t>(m_names.size());
        m_names.push_back(name);
        m_index.emplace(std::move(name), added);
        return m_nLast = added;
    }
    std::vector<ValueKey>& m_keys;
    std::vector<std::string>& m_names;
    std::unordered_map<std::string, uint32_t> m_index;
    uint32_t m_nLast = 0;
};

class ValueKeys {
public:
    ValueKeys(const std::vector<ValueKey>& keys, const std::vector<std::string>& names) : m_keys(keys), m_names(names) {}
    size_t Size() const { return m_keys.size(); }
    long long Id(size_t i) const { return m_keys[i].id; }
    bool Sound(size_t i) const { return m_keys[i].sound; }
    bool Matches(sqlite3_value** e, size_t i) const {
        return IsInteger(e[0], m_keys[i].node) && IsBytes(e[1], m_names[m_keys[i].name]);
    }
    bool SameKey(size_t i, size_t j) const {
        return m_keys[i].node == m_keys[j].node && m_keys[i].name == m_keys[j].name;
    }

private:
    const std::vector<ValueKey>& m_keys;
    const std::vector<std::string>& m_names;
};

// The value rows whose ids lie in the range, as keys; room is made for as
// many as the range can hold when it has both ends.
struct IdRange {
    bool from = false, to = false;
    long long first = 0, last = 0;
};

int ReadValueKeys(sqlite3* db, ScanFunction& function, const IdRange& range, std::vector<ValueKey>& keys,
                  std::vector<std::string>& names) {
    if (range.from && range.to && range.last >= range.first) keys.reserve(static_cast<size_t>(range.last - range.first + 1));
    ValueKeySink sink(keys, names);
    std::string sql = "SELECT 1 FROM value NOT INDEXED WHERE";
    if (range.from) sql += " id >= " + std::to_string(range.first) + " AND";
    if (range.to) sql += " id <= " + std::to_string(range.last) + " AND";
    sql += " geo2d_take(id, node, name)";
    const int rc = ScanOn(db, function, sql.c_str(), sink);
    sink.RethrowAnyFailure();
    return rc;
}

long long HighestValueId(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    long long highest = 0;
    if (sqlite3_prepare_v2(db, "SELECT max(id) FROM value", -1, &raw, nullptr) == SQLITE_OK &&
        sqlite3_step(raw) == SQLITE_ROW)
        highest = sqlite3_column_int64(raw, 0);
    sqlite3_finalize(raw);
    return highest;
}

// The second half's keys given the numbers of the first half's names.
void AppendRenumbered(std::vector<ValueKey>& keys, std::vector<std::string>& names, const std::vector<ValueKey>& upper,
                      const std::vector<std::string>& upperNames) {
    std::unordered_map<std::string, uint32_t> numbers;
    for (size_t i = 0; i < names.size(); ++i) numbers.emplace(names[i], static_cast<uint32_t>(i));
    std::vector<uint32_t> renumbered;
    for (const std::string& name : upperNames) {
        auto at = numbers.emplace(name, static_cast<uint32_t>(names.size())).first;
        if (at->second == names.size()) names.push_back(name);
        renumbered.push_back(at->second);
    }
    keys.reserve(keys.size() + upper.size());
    for (ValueKey key : upper) {
        if (key.sound) key.name = renumbered[key.name];
        keys.push_back(key);
    }
}

// The lowest and highest node of the value index's entries; false unless
// both are whole numbers, apart.
bool NodeSpan(sqlite3* db, long long& lowest, long long& highest) {
    return OneNumber(db, "SELECT min(node) FROM value", lowest) && OneNumber(db, "SELECT max(node) FROM value", highest) &&
           lowest < highest && highest - lowest < (1LL << 62);
}

constexpr char kValueIndex[] = "value_by_name";
constexpr char kWholeValueIndex[] = "SELECT 1 FROM value INDEXED BY value_by_name WHERE geo2d_take(node, name, id)";

// How each scan of the value index ended.
struct IndexScans {
    int below = SQLITE_DONE;
    int above = SQLITE_DONE;
};

// The value index scanned in two halves of its nodes at once, on db and on
// second: the entries of no node (which come first) and those below the
// middle node into below, the rest into above. False, with nothing scanned,
// when it cannot be split: no second peek, nodes that are no whole numbers,
// or no thread to be had.
bool ScanValueIndexInHalves(sqlite3* db, sqlite3* second, ScanFunction& function, ScanFunction& secondFunction,
                            ScanSink& below, ScanSink& above, IndexScans& scans) {
    long long lowest = 0, highest = 0;
    if (!second || !NodeSpan(db, lowest, highest)) return false;
    const long long middle = lowest + (highest - lowest) / 2 + 1;
    std::thread scanning;
    try {
        scanning = std::thread([&] {
            scans.above = ScanOn(
                second, secondFunction,
                "SELECT 1 FROM value INDEXED BY value_by_name WHERE node >= ?1 AND geo2d_take(node, name, id)", above,
                {middle});
        });
    } catch (const std::system_error&) {
        return false;
    }
    scans.below = ScanOn(
        db, function, "SELECT 1 FROM value INDEXED BY value_by_name WHERE node IS NULL AND geo2d_take(node, name, id)",
        below);
    if (scans.below == SQLITE_DONE)
        scans.below = ScanOn(
            db, function, "SELECT 1 FROM value INDEXED BY value_by_name WHERE node < ?1 AND geo2d_take(node, name, id)",
            below, {middle});
    scanning.join();
    return true;
}

// The value index compared with the rows entry by entry, in two halves of
// its nodes at once. Each half finds what one comparison would within it; a
// row with an entry in both halves has two, and the count is the halves'
// together.
std::string CompareValueIndex(sqlite3* db, sqlite3* second, ScanFunction& function, ScanFunction& secondFunction,
                              const ValueKeys& keys) {
    IndexComparison<ValueKeys> below(kValueIndex, "value", keys, 2), above(kValueIndex, "value", keys, 2);
    IndexScans scans;
    if (!ScanValueIndexInHalves(db, second, function, secondFunction, below, above, scans))
        return CompareIndex(db, function, kValueIndex, "value", kWholeValueIndex, keys);
    auto ended = [](int rc) { return rc == SQLITE_ROW ? SQLITE_DONE : rc; };
    std::string problem = below.EntryProblem(ended(scans.below), sqlite3_errmsg(db));
    if (problem.empty()) problem = above.EntryProblem(ended(scans.above), sqlite3_errmsg(second));
    if (!problem.empty()) return problem;
    for (size_t i = 0; i < keys.Size(); ++i)
        if (below.Seen(i) && above.Seen(i)) return below.RowProblem(keys.Id(i));
    return below.CountProblem(below.Entries() + above.Entries());
}

// The keys are read in two halves of the ids at once, on the check's own
// peek and on a second one, and the index is compared in two halves of its
// nodes. A highest id beyond plausible (a damaged file's far-off id), or no
// thread to be had, and the keys are read in one piece.
void CompareValueIndexWithRows(sqlite3* db, sqlite3* second, ScanFunction& function, ScanFunction& upperFunction,
                               std::string& problem) {
    const long long highest = HighestValueId(db);
    IdRange lower, upper;
    if (highest > 1 && highest < (1LL << 28)) {
        lower.to = upper.from = upper.to = true;
        lower.last = highest / 2;
        upper.first = lower.last + 1;
        upper.last = highest;
    }
    std::vector<ValueKey> keys, upperKeys;
    std::vector<std::string> names, upperNames;
    int upperRc = SQLITE_DONE;
    std::exception_ptr upperFailure;
    std::thread reader;
    if (upper.from) {
        try {
            reader = std::thread([&] {
                try {
                    upperRc = ReadValueKeys(second, upperFunction, upper, upperKeys, upperNames);
                } catch (...) {
                    upperFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            lower = IdRange();
        }
    }
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable()) thread.join();
        }
    } joined{reader};
    const int rc = ReadValueKeys(db, function, lower, keys, names);
    if (reader.joinable()) reader.join();
    if (upperFailure) std::rethrow_exception(upperFailure);
    if (rc != SQLITE_DONE || upperRc != SQLITE_DONE) {
        problem = rc != SQLITE_DONE ? ScanProblem(db, rc) : ScanProblem(second, upperRc);
        return;
    }
    if (lower.to) AppendRenumbered(keys, names, upperKeys, upperNames);
    problem = CompareValueIndex(db, second, function, upperFunction, ValueKeys(keys, names));
}

// The number of a table's rows or an index's entries and the sum of their
// EntryHash.
struct HashSum {
    size_t count = 0;
    uint64_t hash = 0;
};

// The value index's entries summed. A unique index holds no key twice, and
// entries of one key lie next to each other: an entry with the key of the
// one before it stops the scan, as does a name too long to keep for the
// next, and the entry-by-entry comparison then has the last word.
class EntrySumSink : public ScanSink {
public:
    bool Take(sqlite3_value** entry) noexcept override {
        ++sum.count;
        sum.hash += EntryHash::Of(entry[0], entry[1], entry[2]);
        return SameKeyAsBefore(entry[0], entry[1]);
    }
    HashSum sum;

private:
    bool SameKeyAsBefore(sqlite3_value* node, sqlite3_value* name) noexcept {
        const bool keyed = sqlite3_value_type(node) == SQLITE_INTEGER && sqlite3_value_type(name) == SQLITE_BLOB;
        if (!keyed) return m_bKept = false;
        const long long number = sqlite3_value_int64(node);
        const size_t size = static_cast<size_t>(sqlite3_value_bytes(name));
        if (size > sizeof m_name) return true;
        const char* bytes = static_cast<const char*>(sqlite3_value_blob(name));
        if (m_bKept && number == m_nNode && IsBytes(name, m_name, m_nName)) return true;
        m_bKept = true;
        m_nNode = number;
        m_nName = size;
        if (size > 0) std::memcpy(m_name, bytes, size);
        return false;
    }
    bool m_bKept = false;
    long long m_nNode = 0;
    size_t m_nName = 0;
    char m_name[256];
};

// True when every entry was summed, none of them with its neighbour's key.
bool SumValueIndex(sqlite3* db, sqlite3* second, ScanFunction& function, ScanFunction& secondFunction,
                   HashSum& sum) {
    EntrySumSink below, above;
    IndexScans scans;
    if (!ScanValueIndexInHalves(db, second, function, secondFunction, below, above, scans))
        scans.below = ScanOn(db, function, kWholeValueIndex, below);
    sum.count = below.sum.count + above.sum.count;
    sum.hash = below.sum.hash + above.sum.hash;
    return scans.below == SQLITE_DONE && scans.above == SQLITE_DONE;
}

// The value rows summed, when the store read none.
class RowSumSink : public ScanSink {
public:
    bool Take(sqlite3_value** row) noexcept override {
        ++sum.count;
        sum.hash += EntryHash::Of(row[1], row[2], row[0]);
        return false;
    }
    HashSum sum;
};

bool SumValueRows(sqlite3* db, ScanFunction& function, HashSum& sum) {
    RowSumSink sink;
    const int rc = ScanOn(db, function, "SELECT 1 FROM value NOT INDEXED WHERE geo2d_take(id, node, name)", sink);
    sum = sink.sum;
    return rc == SQLITE_DONE;
}

// The value index's entries summed while the store reads the rows, then
// compared with the rows' sum: the index agrees with them when both sums and
// counts are equal, and is compared entry by entry, which finds where it
// disagrees, when they are not.
void CheckValueIndex(sqlite3* db, sqlite3* second, OpeningChecks::GivenRows& given, std::string& problem) {
    ScanFunction function, secondFunction;
    HashSum entries, rows;
    if (SumValueIndex(db, second, function, secondFunction, entries) &&
        (given.Take(rows.count, rows.hash) || SumValueRows(db, function, rows)) && rows.count == entries.count &&
        rows.hash == entries.hash)
        return;
    CompareValueIndexWithRows(db, second, function, secondFunction, problem);
}

void CheckPagesOf(sqlite3* db, sqlite3*, OpeningChecks::GivenRows&, std::string& problem) { problem = CheckPages(db); }

}  // namespace

uint64_t EntryHash::Key() noexcept {
    static const uint64_t key = []() -> uint64_t {
        try {
            std::random_device device;
            return (static_cast<uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
                   0x9e3779b97f4a7c15ULL;
        }
    }();
    return key;
}

void OpeningChecks::GivenRows::Give(size_t count, uint64_t hash) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosed || m_bGiven) return;
    m_bGiven = true;
    m_nCount = count;
    m_nHash = hash;
    m_changed.notify_all();
}

void OpeningChecks::GivenRows::Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bClosed = true;
    m_changed.notify_all();
}

bool OpeningChecks::GivenRows::Take(size_t& count, uint64_t& hash) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_bGiven || m_bClosed; });
    count = m_nCount;
    hash = m_nHash;
    return m_bGiven;
}

void OpeningChecks::GiveValueRows(size_t count, uint64_t hash) { m_given.Give(count, hash); }

OpeningChecks::~OpeningChecks() { Join(); }

bool OpeningChecks::Start(const std::string& name) {
    if (m_bRunning || !m_checks.empty()) return false;
    using Work = void (*)(sqlite3*, sqlite3*, GivenRows&, std::string&);
    const Work works[] = {CheckPagesOf, CheckNodeIndexes, CheckValueIndex};
    // A peek for each check, and a second one for the values.
    std::vector<Peek> peeks;
    for (size_t i = 0; i <= std::size(works); ++i) {
        std::string error;
        Peek peek = OpenPeek(name, error);
        if (!peek) return false;
        peeks.push_back(std::move(peek));
    }
    Peek spare = std::move(peeks.back());
    // Each check's slot stays where it is while its thread runs.
    m_checks.resize(std::size(works));
    try {
        for (size_t i = 0; i < std::size(works); ++i) {
            Check& check = m_checks[i];
            Peek second = works[i] == CheckValueIndex ? std::move(spare) : Peek();
            check.thread = std::thread(
                [&check, &given = m_given, work = works[i], peek = std::move(peeks[i]),
                 second = std::move(second)]() mutable {
                    try {
                        work(peek.get(), second.get(), given, check.problem);
                    } catch (...) {
                        check.failure = std::current_exception();
                    }
                    peek.reset();
                    second.reset();
                });
        }
    } catch (const std::system_error&) {
        // No thread to be had: the checks that did start are waited for, and
        // the store checks on its own connection.
        Wait();
        m_checks.clear();
        return false;
    }
    m_bRunning = true;
    return true;
}

void OpeningChecks::Join() {
    m_given.Close();
    for (Check& check : m_checks)
        if (check.thread.joinable()) check.thread.join();
    m_bRunning = false;
}

bool OpeningChecks::Passed() {
    Join();
    for (const Check& check : m_checks)
        if (check.failure || !check.problem.empty()) return false;
    return true;
}

std::vector<std::string> OpeningChecks::Wait() {
    Join();
    std::vector<std::string> problems;
    for (Check& check : m_checks) {
        if (check.failure) std::rethrow_exception(check.failure);
        if (!check.problem.empty()) problems.push_back(check.problem);
    }
    return problems;
}

}  // namespace geo2d::nodestore
