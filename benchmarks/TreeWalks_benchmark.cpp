// Commands that walk the whole tree, on workspace files held by the shell's
// own host with the example module loaded, each beside its floor in the
// same run:
//
// BM_DeleteAll/N: "删除所有数据层" (delete all data layers) answered Yes, one
// store batch around the pick as the shell runs it. N objects: N layers
// under the root (N = 10^4), or N/10 layers with 9 point elements each
// (N = 10^5). Floor: the same rows leaving a copy of the same file in one
// transaction, one DELETE for the values and one for the nodes, with the
// same pragmas.
//
// BM_HideShowAll/N: "隐藏所有数据层" then "显示所有数据层" (hide, then show all
// data layers), two commands, each one batch. Floor: the values the two
// commands must write (the state pair and the host's visibility of every
// layer and of the root) as point updates, one transaction per command, on
// a copy of the same file.
//
// BM_BuildDeep/N, BM_HideShowAllDeep/N, BM_DeleteAllDeep/N: N layers in one
// chain against N layers side by side under the root. Building is N picks
// of an add command, each committed as the shell commits it; the floor is
// the same operation on the siblings, so the ratio says what depth costs.
//
// Counters follow the project's convention: objects, floor_seconds, ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorkspaceHost.h"
#include "YesAnswerer.h"
#include "platform/mfc/ModalSeam.h"
#include "plugin/Geo2DConstants.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return Seconds(Clock::now() - start);
}

using Answerer = geo2d::bench::YesAnswerer;

// A scratch folder for the process, removed at its end.
const fs::path& Scratch() {
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("geo2d-walks-bench-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

struct ScratchRemover {
    ~ScratchRemover() {
        std::error_code ignored;
        fs::remove_all(Scratch(), ignored);
    }
} g_removeScratch;

std::unique_ptr<geo2d::host::WorkspaceHost> OpenHost(const std::string& path) {
    auto host = std::make_unique<geo2d::host::WorkspaceHost>();
    geo2d::host::HostOptions options;
    options.workspacePath = path;
    options.modules = {GEO2D_EXAMPLES_MODULE};
    std::string error;
    if (!host->Open(options, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.c_str());
        std::abort();
    }
    return host;
}

// One pick as the shell runs it: one batch, committed.
void Pick(geo2d::host::WorkspaceHost& host, VESK::PluginBase* object, const std::string& caption) {
    host.BeginCommand();
    object->onExecute(caption, 0, 0);
    std::string error;
    if (!host.EndCommand(&error)) {
        std::fprintf(stderr, "the pick %s failed: %s\n", caption.c_str(), error.c_str());
        std::abort();
    }
}

enum class Shape { Siblings, Chain };

// Adds `layers` layers (in a chain or side by side), each with `elements`
// point elements, `perCommand` true: one committed command per object, as a
// person builds it; false: all in one batch, to make a file quickly.
void Grow(geo2d::host::WorkspaceHost& host, Shape shape, long layers, long elements, bool perCommand) {
    if (!perCommand) host.BeginCommand();
    VESK::Container* last = host.Root();
    for (long i = 0; i < layers; ++i) {
        VESK::Container* parent = shape == Shape::Chain ? last : host.Root();
        const std::string& caption = parent == host.Root() ? FUNC_CREATE_DATA_LAYER : FUNC_ADD_LAYER;
        if (perCommand) Pick(host, parent, caption); else parent->onExecute(caption, 0, 0);
        last = parent->getChild(parent->getChildCount() - 1);
        for (long e = 0; e < elements; ++e) last->onExecute(FUNC_ADD_NODE, 0, 0);
    }
    std::string error;
    if (!perCommand && !host.EndCommand(&error)) std::abort();
}

// A workspace file of that shape, made once per process and copied for each
// use.
std::string Prepared(Shape shape, long layers, long elements) {
    const fs::path file = Scratch() / ("made-" + std::to_string(static_cast<int>(shape)) + "-" +
                                       std::to_string(layers) + "-" + std::to_string(elements) + ".geo2d");
    if (!fs::exists(file)) {
        Answerer answerer;
        geo2d::mfc::ScopedModalAnswerer installed(&answerer);
        auto host = OpenHost(file.string());
        Grow(*host, shape, layers, elements, false);
    }
    return file.string();
}

std::string CopyOf(const std::string& file, const std::string& name) {
    const fs::path copy = Scratch() / name;
    fs::remove(copy);
    fs::remove(copy.string() + "-wal");
    fs::copy_file(file, copy);
    return copy.string();
}

// The store as the shell opens it: WAL, a full sync per commit, the lock.
sqlite3* OpenLikeTheStore(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr,
                 nullptr, nullptr);
    return db;
}

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : "?");
        std::abort();
    }
}

// The layer root's node (the top node's only sub-node) and everything below.
constexpr char kRootNode[] = "(SELECT id FROM node WHERE parent = 1)";

double DeleteAllFloor(const std::string& file) {
    sqlite3* db = OpenLikeTheStore(CopyOf(file, "floor.geo2d"));
    const std::string values = std::string("DELETE FROM value WHERE node NOT IN (1, ") + kRootNode + ")";
    const std::string nodes = std::string("DELETE FROM node WHERE id <> 1 AND id <> ") + kRootNode;
    double seconds = TimeOf([&] {
        Exec(db, "BEGIN IMMEDIATE");
        Exec(db, values.c_str());
        Exec(db, nodes.c_str());
        Exec(db, "COMMIT");
    });
    sqlite3_close(db);
    return seconds;
}

// The values a hide or a show writes, by point updates: STATE,
// CheckChange and host:visible of the root and of every layer.
double HideShowFloor(const std::string& file) {
    sqlite3* db = OpenLikeTheStore(CopyOf(file, "floor.geo2d"));
    Exec(db, "CREATE TEMP TABLE layers AS SELECT node AS id FROM value WHERE name = CAST('host:kind' AS BLOB)"
             " AND (value = CAST('layer' AS BLOB) OR value = CAST('root' AS BLOB))");
    std::vector<long long> ids;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM layers", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(list, 0));
    sqlite3_finalize(list);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO value(node, name, value) VALUES(?1, ?2, ?3)"
                       " ON CONFLICT(node, name) DO UPDATE SET value = excluded.value",
                       -1, SQLITE_PREPARE_PERSISTENT, &update, nullptr);
    auto write = [&](long long id, const char* name, const char* value) {
        sqlite3_bind_int64(update, 1, id);
        sqlite3_bind_blob(update, 2, name, static_cast<int>(std::strlen(name)), SQLITE_STATIC);
        sqlite3_bind_blob(update, 3, value, static_cast<int>(std::strlen(value)), SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
    };
    double seconds = TimeOf([&] {
        for (bool visible : {false, true}) {
            Exec(db, "BEGIN IMMEDIATE");
            for (long long id : ids) {
                write(id, "STATE", visible ? "visible" : "unvisible");
                write(id, "CheckChange", visible ? "true" : "false");
                write(id, "host:visible", visible ? "1" : "0");
            }
            Exec(db, "COMMIT");
        }
    });
    sqlite3_finalize(update);
    sqlite3_close(db);
    return seconds;
}

void Report(benchmark::State& state, long objects, double total, double floorTotal) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["floor_seconds"] = floorTotal / iterations;
    state.counters["ratio"] = floorTotal > 0 ? total / floorTotal : 0;
}

// Layers and elements per layer for N objects: N layers alone, or N/10
// layers with 9 elements each.
void SizeOf(long objects, long* layers, long* elements) {
    *elements = objects > 10000 ? 9 : 0;
    *layers = *elements ? objects / 10 : objects;
}

double DeleteAllOnce(const std::string& file) {
    Answerer answerer;
    geo2d::mfc::ScopedModalAnswerer installed(&answerer);
    auto host = OpenHost(CopyOf(file, "op.geo2d"));
    return TimeOf([&] { Pick(*host, host->Root(), FUNC_DEL_ALL_LAYERS); });
}

double HideShowOnce(const std::string& file) {
    auto host = OpenHost(CopyOf(file, "op.geo2d"));
    return TimeOf([&] {
        Pick(*host, host->Root(), FUNC_HIDE_ALL_LAYERS);
        Pick(*host, host->Root(), FUNC_SHOW_ALL_LAYERS);
    });
}

// The command on a prepared file of N objects, with its floor on a copy of
// the same file.
void AgainstFloor(benchmark::State& state, double (*once)(const std::string&), double (*floor)(const std::string&)) {
    long layers = 0, elements = 0;
    SizeOf(state.range(0), &layers, &elements);
    const std::string file = Prepared(Shape::Siblings, layers, elements);
    double total = 0, floorTotal = 0;
    for (auto _ : state) {
        const double seconds = once(file);
        state.SetIterationTime(seconds);
        total += seconds;
        floorTotal += floor(file);
    }
    Report(state, state.range(0), total, floorTotal);
}

void BM_DeleteAll(benchmark::State& state) { AgainstFloor(state, DeleteAllOnce, DeleteAllFloor); }

void BM_HideShowAll(benchmark::State& state) { AgainstFloor(state, HideShowOnce, HideShowFloor); }

double BuildOnce(Shape shape, long layers) {
    Answerer answerer;
    geo2d::mfc::ScopedModalAnswerer installed(&answerer);
    const std::string path = (Scratch() / "build.geo2d").string();
    fs::remove(path);
    fs::remove(path + "-wal");
    auto host = OpenHost(path);
    return TimeOf([&] { Grow(*host, shape, layers, 0, true); });
}

// The operation on a chain, with the same operation on siblings as its
// floor.
void DeepAgainstSiblings(benchmark::State& state, const std::function<double(Shape, long)>& once) {
    const long layers = state.range(0);
    double total = 0, floorTotal = 0;
    for (auto _ : state) {
        const double seconds = once(Shape::Chain, layers);
        state.SetIterationTime(seconds);
        total += seconds;
        floorTotal += once(Shape::Siblings, layers);
    }
    Report(state, layers, total, floorTotal);
}

void BM_BuildDeep(benchmark::State& state) { DeepAgainstSiblings(state, BuildOnce); }

void BM_HideShowAllDeep(benchmark::State& state) {
    DeepAgainstSiblings(state, [](Shape shape, long layers) { return HideShowOnce(Prepared(shape, layers, 0)); });
}

void BM_DeleteAllDeep(benchmark::State& state) {
    DeepAgainstSiblings(state, [](Shape shape, long layers) { return DeleteAllOnce(Prepared(shape, layers, 0)); });
}

}  // namespace

BENCHMARK(BM_DeleteAll)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideShowAll)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDeep)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideShowAllDeep)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllDeep)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
