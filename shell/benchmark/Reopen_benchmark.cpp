// Reopening a workspace, in process: the host brought up on a file of N
// objects (N/10 vector layers under the root, each with 9 point elements),
// from mounting the file to the last object built, beside its floor. Both
// run in each iteration; the closing of the host is not timed.
//
// The floor is the bare work reopening cannot avoid, on the same file, with
// the same pragmas, in the same run: every node row and every value row read
// in one read transaction the cheapest way we know (handed to a function of
// the connection inside SQLite's scan, as the store reads them), kept in
// memory as the store keeps them, and one object of the library allocated
// per layer and element. It checks nothing: the checks that guard against a
// damaged workspace are reopening's own cost, timed apart as counters:
// check_seconds (the full integrity check, which compares every index with
// its table) and quick_check_seconds (the check of the pages alone).
// Reopening reads the rows on the host's thread, on the store's own
// connection, and builds the tree from them; its checks (the check of the
// pages, and the comparison of each index with its table, the node indexes
// against the node rows the reading took, the value index as a sum of
// hashes against the value rows') run meanwhile on one read-only peek and
// one thread of their own where a processor is to spare, and on the host's
// thread after the reading otherwise; the rows are given back on another
// thread once the tree is built, as the floor gives its rows back outside
// its timing. The time is the host's wait, and cpu_all_threads_seconds is
// the processor time of every thread of the process meanwhile, the checks'
// included.
// Counters besides: floor_seconds, ratio (reopen / floor), objects,
// seconds_per_object.
//
// BM_ReopenOnTwoProcessors and BM_ReopenOnOneProcessor: the same with the
// benchmark, and so every thread reopening starts, held to the first two
// processors, or the first one, of those it may run on, as on a machine
// with no more.
//
// BM_ReopenDeep/10000 reopens a chain of 10^4 layers, each under the one
// before; its floor is reopening 10^4 sibling layers.
//
// Run by hand: shell/benchmark/geo2d_reopen_benchmark
//   [--benchmark_format=json]
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WorkspaceHost.h"
#include "WorkspaceRecord.h"
#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "platform/nodestore/StoreRows.h"
#include "plugin/Geo2DConstants.h"

namespace {

using Clock = std::chrono::steady_clock;
using geo2d::nodestore::NodeId;
using geo2d::nodestore::SqliteNodeStore;

// The example module's vector layer and point element.
const char* const kVectorLayer = "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}";
const char* const kPointElement = "{9C4F5D6E-7081-4293-BDA4-C5E6F7081924}";

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

enum class Shape { Flat, Deep, Siblings };

// Writes the host's record of one object as the shell does.
void Record(SqliteNodeStore& store, NodeId node, const char* kind, const std::string& type, const std::string& name,
            long id) {
    store.SetAlias(node, name);
    store.SetValue(node, geo2d::host::kValueKind, kind);
    store.SetValue(node, geo2d::host::kValueType, type);
    store.SetValue(node, geo2d::host::kValueObject, name + std::to_string(id));
    store.SetValue(node, geo2d::host::kValueDisplay, name);
    store.SetValue(node, geo2d::host::kValueVisible, "1");
    store.SetValue(node, geo2d::host::kValueId, std::to_string(id));
}

// The workspaces, each made once per run in a folder of its own.
class Workspaces {
public:
    Workspaces() {
        char pattern[] = "/tmp/geo2d-reopen-benchmark-XXXXXX";
        m_folder = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~Workspaces() {
        for (const auto& entry : m_files)
            for (const char* suffix : {"", "-wal"}) unlink((entry.second + suffix).c_str());
        rmdir(m_folder.c_str());
    }

    const std::string& Get(Shape shape, long objects) {
        const std::string key = std::to_string(static_cast<int>(shape)) + "-" + std::to_string(objects);
        auto it = m_files.find(key);
        if (it != m_files.end()) return it->second;
        const std::string path = m_folder + "/" + key + ".geo2d";
        Make(path, shape, objects);
        return m_files[key] = path;
    }

private:
    static void Make(const std::string& path, Shape shape, long objects) {
        std::string error;
        std::unique_ptr<SqliteNodeStore> store = SqliteNodeStore::Open(path, error);
        if (!store) return;
        store->BeginBatch();
        const NodeId root = store->CreateSubNode(store->TopNode(), geo2d::host::kRootNodeName);
        Record(*store, root, "root", GUID_LAYER_ROOT, geo2d::host::kRootNodeName, 0);
        long id = 0;
        NodeId parent = root;
        while (id < objects) {
            const std::string name = "L" + std::to_string(id);
            const NodeId layer = store->CreateSubNode(parent, name);
            Record(*store, layer, "layer", kVectorLayer, name, ++id);
            if (shape == Shape::Deep) parent = layer;
            for (int e = 0; shape == Shape::Flat && e < 9 && id < objects; ++e) {
                const NodeId element = store->CreateSubNode(layer, "p" + std::to_string(e));
                Record(*store, element, "element", kPointElement, "p" + std::to_string(e), ++id);
            }
        }
        store->CommitBatch();
    }

    std::string m_folder;
    std::map<std::string, std::string> m_files;
};

Workspaces& TheWorkspaces() {
    static Workspaces workspaces;
    return workspaces;
}

// The host brought up on the file; seconds until it is open, and the
// processor time of the whole process meanwhile (cpuSeconds, when given).
double Reopen(const std::string& path, double* cpuSeconds = nullptr) {
    geo2d::host::HostOptions options;
    options.workspacePath = path;
    options.modules = {GEO2D_EXAMPLES_MODULE};
    std::string error;
    const std::clock_t cpuStart = std::clock();
    Clock::time_point start = Clock::now();
    auto host = std::make_unique<geo2d::host::WorkspaceHost>();
    if (!host->Open(options, &error)) return -1;
    const double seconds = Since(start);
    if (cpuSeconds) *cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    host.reset();
    return seconds;
}

// The rows a scan hands to the connection's function where SQLite reads
// them, the cheapest reading we know (the store reads its rows the same
// way): each row's columns kept in the row structures the store keeps.
struct FloorRows {
    std::vector<geo2d::nodestore::NodeRow> nodes;
    std::vector<geo2d::nodestore::ValueRow> values;
};

void Assign(std::string& to, sqlite3_value* column) {
    const void* data = sqlite3_value_blob(column);
    if (data) to.assign(static_cast<const char*>(data), static_cast<size_t>(sqlite3_value_bytes(column)));
}

void TakeNode(sqlite3_context* context, int, sqlite3_value** c) {
    geo2d::nodestore::NodeRow& row = static_cast<FloorRows*>(sqlite3_user_data(context))->nodes.emplace_back();
    row.id = sqlite3_value_int64(c[0]);
    row.parent = sqlite3_value_int64(c[1]);
    row.order = sqlite3_value_int64(c[2]);
    Assign(row.name, c[3]);
    Assign(row.alias, c[4]);
    row.hasUrl = sqlite3_value_type(c[5]) != SQLITE_NULL;
    Assign(row.url, c[5]);
    row.lastOrder = sqlite3_value_int64(c[6]);
    row.subCount = sqlite3_value_int64(c[7]);
    sqlite3_result_int(context, 0);
}

void TakeValue(sqlite3_context* context, int, sqlite3_value** c) {
    geo2d::nodestore::ValueRow& row = static_cast<FloorRows*>(sqlite3_user_data(context))->values.emplace_back();
    row.row = sqlite3_value_int64(c[0]);
    row.node = sqlite3_value_int64(c[1]);
    Assign(row.name, c[2]);
    Assign(row.value, c[3]);
    sqlite3_result_int(context, 0);
}

void Scan(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
}

double TimePragma(sqlite3* db, const char* sql) {
    Clock::time_point start = Clock::now();
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return Since(start);
}

struct FloorFigures {
    double seconds = 0, check = 0, quickCheck = 0;
    size_t rows = 0;
};

// What reopening cannot do without: every node row and value row read, in
// one read transaction, with room for them made once; one object of the
// library allocated per layer and element; the connection made as the store
// makes it. No check of any kind: the checks are timed apart, after.
FloorFigures Floor(const std::string& path, long objects) {
    FloorFigures figures;
    Clock::time_point start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr,
                 nullptr, nullptr);
    FloorRows rows;
    rows.nodes.reserve(static_cast<size_t>(objects) + 2);
    rows.values.reserve(static_cast<size_t>(objects + 1) * 6);
    sqlite3_create_function_v2(db, "floor_node", 8, SQLITE_UTF8 | SQLITE_DIRECTONLY, &rows, TakeNode, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "floor_value", 4, SQLITE_UTF8 | SQLITE_DIRECTONLY, &rows, TakeValue, nullptr,
                               nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    Scan(db, "SELECT 1 FROM node WHERE floor_node(id, parent, ord, name, alias, url, last_ord, sub_count)");
    Scan(db, "SELECT 1 FROM value WHERE floor_value(id, node, name, value)");
    std::vector<std::unique_ptr<VESK::PluginBase>> made;
    made.reserve(static_cast<size_t>(objects));
    for (size_t i = 2; i < rows.nodes.size(); ++i) {
        const std::string& name = rows.nodes[i].name;
        if (name[0] == 'L') made.push_back(std::make_unique<VESK::CGeo2DBaseLayer>(name, kVectorLayer));
        else made.push_back(std::make_unique<VESK::CGeo2DBaseElement>(name, kPointElement));
    }
    figures.seconds = Since(start);
    figures.rows = rows.nodes.size() + rows.values.size();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    figures.check = TimePragma(db, "PRAGMA integrity_check(1)");
    figures.quickCheck = TimePragma(db, "PRAGMA quick_check(1)");
    sqlite3_close(db);
    return figures;
}

void Report(benchmark::State& state, double total, double floor, long objects) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_seconds"] = floor / iterations;
    state.counters["ratio"] = total / floor;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["seconds_per_object"] = total / iterations / static_cast<double>(objects);
}

void BM_Reopen(benchmark::State& state) {
    const long objects = state.range(0);
    const std::string& path = TheWorkspaces().Get(Shape::Flat, objects);
    double total = 0, floor = 0, check = 0, quick = 0, cpu = 0;
    for (auto _ : state) {
        double cpuSeconds = 0;
        const double seconds = Reopen(path, &cpuSeconds);
        cpu += cpuSeconds;
        if (seconds < 0) {
            state.SkipWithError("the workspace did not open");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        FloorFigures figures = Floor(path, objects);
        // A row for the top node, the root and each object; 6 values for the
        // root and each object.
        if (figures.rows != static_cast<size_t>(objects + 2) + static_cast<size_t>(objects + 1) * 6) {
            state.SkipWithError("the floor did not read every row");
            return;
        }
        floor += figures.seconds;
        check += figures.check;
        quick += figures.quickCheck;
    }
    Report(state, total, floor, objects);
    state.counters["check_seconds"] = check / static_cast<double>(state.iterations());
    state.counters["quick_check_seconds"] = quick / static_cast<double>(state.iterations());
    state.counters["cpu_all_threads_seconds"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Reopen)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Holds the calling thread, and every thread it starts meanwhile, to the
// first count processors it may run on, while it lives.
class OnProcessors {
public:
    explicit OnProcessors(int count) {
        m_bSaved = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
        cpu_set_t held;
        CPU_ZERO(&held);
        for (int cpu = 0, taken = 0; m_bSaved && cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) CPU_SET(cpu, &held), ++taken;
        m_bHeld = m_bSaved && CPU_COUNT(&held) == count && sched_setaffinity(0, sizeof held, &held) == 0;
    }
    OnProcessors(const OnProcessors&) = delete;
    OnProcessors& operator=(const OnProcessors&) = delete;
    ~OnProcessors() {
        if (m_bHeld) sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool Held() const { return m_bHeld; }

private:
    cpu_set_t m_saved{};
    bool m_bSaved = false;
    bool m_bHeld = false;
};

void ReopenOn(benchmark::State& state, int processors) {
    OnProcessors held(processors);
    if (!held.Held()) {
        state.SkipWithError("the processors could not be held");
        return;
    }
    BM_Reopen(state);
}

void BM_ReopenOnTwoProcessors(benchmark::State& state) { ReopenOn(state, 2); }
BENCHMARK(BM_ReopenOnTwoProcessors)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ReopenOnOneProcessor(benchmark::State& state) { ReopenOn(state, 1); }
BENCHMARK(BM_ReopenOnOneProcessor)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ReopenDeep(benchmark::State& state) {
    const long objects = state.range(0);
    const std::string& deep = TheWorkspaces().Get(Shape::Deep, objects);
    const std::string& siblings = TheWorkspaces().Get(Shape::Siblings, objects);
    double total = 0, floor = 0;
    for (auto _ : state) {
        const double seconds = Reopen(deep);
        const double flat = Reopen(siblings);
        if (seconds < 0 || flat < 0) {
            state.SkipWithError("the workspace did not open");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        floor += flat;
    }
    Report(state, total, floor, objects);
}
BENCHMARK(BM_ReopenDeep)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
