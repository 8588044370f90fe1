// A workspace of 10^3 to 10^6 objects held by the shell's host: the memory
// it takes, and the cost of adding one more object, each beside its floor.
//
// BM_MemoryInMemory/N, BM_MemorySqlite/N: the heap the host takes for the
// workspace (everything allocated between before the host comes up and when
// it holds the whole tree: objects, the framework's managers, the kernel's
// listener registry, the shell's indexes and, in memory, the store's nodes;
// for a file, SQLite's page cache and statements; the rows read to open a
// file are given back first, which the host does on a thread of its own
// once the tree is built), per object, against the
// floor: the objects' own fields, that is for every object of the tree (the
// root included) sizeof of its class plus the heap its own texts need beyond
// the strings' in-object buffer (object name and display name, length + 1
// each). Type GUIDs and type names are the type's, not the object's, and are
// not in the floor. One iteration each; the time is the opening's.
//
// BM_AddObject/N: one "添加节点" (add node) on a layer, as the shell runs a
// pick: one store batch around the command, its dialog answered (row 1, a
// name, OK), committed to the workspace file. Its floor is the work that
// cannot be avoided, measured in the same iterations: (a) a durable commit
// of the same rows (the parent's counters, the node row, the six host values)
// in one transaction on a copy of the same file, with the same pragmas (WAL,
// synchronous=FULL, exclusive locking); (b) the broadcast of the
// announcement as bare virtual calls, OnNotifyMessage on every object of the
// tree, one after the other.
//
// BM_ShellStartup/N: the real shell started on the workspace file until it
// has read "quit" and ended, against the host's own opening and closing of
// the same file in this process (what start-up cannot avoid).
//
// Counters follow the project's convention: objects, floor_seconds (or
// floor_bytes_per_object), ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchmarkWorkspace.h"
#include "ExampleElements.h"
#include "ExampleLayers.h"
#include "ExampleModule.h"
#include "kernel/MessageKernel.h"
#include "layers/Geo2DLayerRoot.h"
#include "mfc/afxstr.h"
#include "platform/mfc/ModalSeam.h"
#include "plugin/Geo2DConstants.h"
#include "testing/ShellProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using geo2d::bench::HeapInUse;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------- memory

// The heap a text of the object needs beyond the string itself.
size_t OwnTextBytes(const std::string& text) {
    constexpr size_t kInObject = 15;  // the in-object buffer of std::string
    return text.size() > kInObject ? text.size() + 1 : 0;
}

size_t OwnFields(VESK::PluginBase* object, size_t classSize) {
    return classSize + OwnTextBytes(object->getName()) + OwnTextBytes(object->getDisplayName());
}

// The floor of the benchmark's workspace: its root, vector layers and point
// elements (the only classes it holds).
double FloorBytes(VESK::Container* root, long* objects) {
    double bytes = static_cast<double>(OwnFields(root, sizeof(VESK::CGeo2DLayerRoot)));
    *objects = 1;
    for (size_t i = 0; i < root->getChildCount(); ++i) {
        VESK::Container* layer = root->getChild(i);
        bytes += static_cast<double>(OwnFields(layer, sizeof(geo2d::examples::CVectorLayer)));
        for (size_t e = 0; e < layer->getElementCount(); ++e)
            bytes += static_cast<double>(OwnFields(layer->getElement(e), sizeof(geo2d::examples::CPointElement)));
        *objects += 1 + static_cast<long>(layer->getElementCount());
    }
    return bytes;
}

void EndAddFixture();

template <class OpenHost>
void MeasureMemory(benchmark::State& state, OpenHost open) {
    EndAddFixture();
    double bytes = 0, floor = 0;
    long objects = 0;
    for (auto _ : state) {
        const long long before = HeapInUse();
        std::unique_ptr<geo2d::host::WorkspaceHost> host = open();
        host->SettleMemory();
        bytes = static_cast<double>(HeapInUse() - before);
        floor = FloorBytes(host->Root(), &objects);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    // The size asked for; the figures divide by every object there, root included.
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["bytes_per_object"] = bytes / static_cast<double>(objects);
    state.counters["floor_bytes_per_object"] = floor / static_cast<double>(objects);
    state.counters["ratio"] = bytes / floor;
}

void BM_MemoryInMemory(benchmark::State& state) {
    const long objects = state.range(0);
    MeasureMemory(state, [objects] { return geo2d::bench::OpenInMemory(objects); });
}

void BM_MemorySqlite(benchmark::State& state) {
    const std::string& file = geo2d::bench::WorkspaceFile(state.range(0));
    MeasureMemory(state, [&file] { return geo2d::bench::OpenFile(file); });
}

// ---------------------------------------------------------------- adding

// Answers the add-element dialog as a person would: the first type, a name,
// OK. Each name is new: the host gives a taken name the first free "#n"
// suffix, trying them in turn, which is not what this benchmark measures.
// No message box is expected; one that opens gets the no-change answer.
class AddElementAnswerer : public geo2d::mfc::ModalAnswerer {
public:
    void RunDialog(geo2d::mfc::RunningDialog& dialog) override {
        dialog.Perform(geo2d::mfc::DialogAction::ClickRow(0));
        dialog.Perform(geo2d::mfc::DialogAction::Type("extra" + std::to_string(++m_nAdded)));
        dialog.Perform(geo2d::mfc::DialogAction::Ok());
    }
    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override {
        ++unexpected;
        return geo2d::mfc::NoChangeAnswer(request.flags);
    }
    int unexpected = 0;

private:
    long m_nAdded = 0;
};

// Floor (a): the rows of one added element, committed durably on a database
// of its own with the workspace's schema, rows and pragmas.
class CommitFloor {
public:
    explicit CommitFloor(const std::string& path) {
        if (sqlite3_open(path.c_str(), &m_pDb) != SQLITE_OK) Fail("cannot open the floor's database");
        Exec("PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL");
        // The top node's only sub-node is the root's; its first sub-node is
        // the first layer, where the operation adds too.
        sqlite3_stmt* parent = Prepare(
            "SELECT min(id) FROM node WHERE parent = (SELECT min(id) FROM node WHERE parent = 1)");
        if (sqlite3_step(parent) == SQLITE_ROW) m_nParent = sqlite3_column_int64(parent, 0);
        sqlite3_finalize(parent);
        m_pBump = Prepare("UPDATE node SET last_ord = last_ord + 1, sub_count = sub_count + 1"
                          " WHERE id = ?1 RETURNING last_ord");
        m_pNode = Prepare("INSERT INTO node(parent, ord, name, alias) VALUES(?1, ?2, ?3, ?3)");
        m_pValues = Prepare("INSERT INTO value(node, name, value) VALUES"
                            "(?1, ?2, ?3), (?1, ?4, ?5), (?1, ?6, ?7), (?1, ?8, ?9), (?1, ?10, ?11), (?1, ?12, ?13)");
    }
    CommitFloor(const CommitFloor&) = delete;
    CommitFloor& operator=(const CommitFloor&) = delete;
    ~CommitFloor() {
        for (sqlite3_stmt* statement : {m_pBump, m_pNode, m_pValues}) sqlite3_finalize(statement);
        sqlite3_close(m_pDb);
    }

    void AddOne() {
        const std::string name = "floor" + std::to_string(++m_nAdded);
        Exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(m_pBump, 1, m_nParent);
        if (sqlite3_step(m_pBump) != SQLITE_ROW) Fail("the floor found no parent");
        const long long order = sqlite3_column_int64(m_pBump, 0);
        Finish(m_pBump);
        sqlite3_bind_int64(m_pNode, 1, m_nParent);
        sqlite3_bind_int64(m_pNode, 2, order);
        BindBlob(m_pNode, 3, name);
        Finish(m_pNode);
        const std::string id = std::to_string(m_nAdded);
        const std::string values[12] = {"host:kind",    "element", "host:type",    GEO2D_EXAMPLE_POINT_ELEMENT,
                                        "host:object",  name,      "host:display", "extra",
                                        "host:visible", "1",       "host:id",      id};
        sqlite3_bind_int64(m_pValues, 1, sqlite3_last_insert_rowid(m_pDb));
        for (int i = 0; i < 12; ++i) BindBlob(m_pValues, i + 2, values[i]);
        Finish(m_pValues);
        Exec("COMMIT");
    }

private:
    [[noreturn]] void Fail(const char* what) {
        std::fprintf(stderr, "%s: %s\n", what, m_pDb ? sqlite3_errmsg(m_pDb) : "");
        std::exit(1);
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_pDb, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(sql);
        return statement;
    }
    static void BindBlob(sqlite3_stmt* statement, int index, const std::string& bytes) {
        sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    void Finish(sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) Fail("a floor statement failed");
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pBump = nullptr;
    sqlite3_stmt* m_pNode = nullptr;
    sqlite3_stmt* m_pValues = nullptr;
    long long m_nParent = 0;
    long m_nAdded = 0;
};

// Floor (b): every object of the tree, as a listener, in tree order (the
// order they registered in when the workspace was opened).
std::vector<ORVANE_VESK_KERNEL::CMessageListenerBase*> Listeners(VESK::Container* root) {
    std::vector<ORVANE_VESK_KERNEL::CMessageListenerBase*> listeners;
    auto add = [&listeners](VESK::PluginBase* object) {
        if (auto* listener = dynamic_cast<ORVANE_VESK_KERNEL::CMessageListenerBase*>(object))
            listeners.push_back(listener);
    };
    add(root);
    for (size_t i = 0; i < root->getChildCount(); ++i) {
        VESK::Container* layer = root->getChild(i);
        add(layer);
        for (size_t e = 0; e < layer->getElementCount(); ++e) add(layer->getElement(e));
    }
    return listeners;
}

double Broadcast(const std::vector<ORVANE_VESK_KERNEL::CMessageListenerBase*>& listeners) {
    CString path("/path/of/the/layer");
    std::string name("extra");
    // Fetched a few listeners ahead, as the kernel does: the floor is the
    // calls at their fastest, not the cache misses of a plain loop.
    constexpr size_t kAhead = 8;
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < listeners.size(); ++i) {
        if (i + kAhead < listeners.size()) __builtin_prefetch(listeners[i + kAhead]);
        listeners[i]->OnNotifyMessage(MSG_CONTAINER_NODE_INFO, reinterpret_cast<UINT_PTR>(&path),
                                      reinterpret_cast<LONG_PTR>(&name));
    }
    return Seconds(Clock::now() - start);
}

// The workspace of one size with everything the add rows need, kept from
// one run of a row to the next (Google Benchmark runs a row several times:
// to find its iteration count, and per repetition), since opening 10^6
// objects takes seconds. Each run adds to the workspace file itself (a few
// hundred objects beside N) and to a copy of it for the floor.
class AddFixture {
public:
    explicit AddFixture(long objects)
        : m_floorFile{geo2d::bench::ScratchPath("floor-" + std::to_string(objects) + ".geo2d")},
          m_copied(CopyFile(geo2d::bench::WorkspaceFile(objects), m_floorFile.path)),
          m_host(geo2d::bench::OpenFile(geo2d::bench::WorkspaceFile(objects))),
          m_pLayer(geo2d::bench::FirstLayer(*m_host)),
          m_listeners(Listeners(m_host->Root())),
          m_installed(&m_answerer),
          m_commit(m_floorFile.path) {}
    AddFixture(const AddFixture&) = delete;
    AddFixture& operator=(const AddFixture&) = delete;

    // The operation and both floors, interleaved in each iteration so that
    // the noise of a shared machine falls on all of them alike.
    void Run(benchmark::State& state) {
        double operation = 0, floor = 0;
        for (auto _ : state) {
            const size_t before = m_pLayer->getElementCount();
            Clock::time_point start = Clock::now();
            m_host->BeginCommand();
            m_pLayer->onExecute(FUNC_ADD_NODE, 0, 0);
            std::string error;
            if (!m_host->EndCommand(&error)) state.SkipWithError(error.c_str());
            const double seconds = Seconds(Clock::now() - start);
            state.SetIterationTime(seconds);
            operation += seconds;
            if (m_pLayer->getElementCount() != before + 1) {
                state.SkipWithError("the command added no element");
                break;
            }
            start = Clock::now();
            m_commit.AddOne();
            floor += Seconds(Clock::now() - start) + Broadcast(m_listeners);
            m_listeners.push_back(dynamic_cast<ORVANE_VESK_KERNEL::CMessageListenerBase*>(m_pLayer->getElement(before)));
        }
        if (m_answerer.unexpected) state.SkipWithError("a message box opened");
        state.counters["objects"] = static_cast<double>(state.range(0));
        state.counters["floor_seconds"] = floor / static_cast<double>(state.iterations());
        state.counters["ratio"] = operation / floor;
    }

private:
    static bool CopyFile(const std::string& from, const std::string& to) {
        return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }

    // The floor's copy, removed with its log once everything else is gone.
    struct ScratchCopy {
        std::string path;
        ~ScratchCopy() {
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        }
    };

    ScratchCopy m_floorFile;
    // Copied before the host opens the file: it holds the file's lock.
    bool m_copied;
    std::unique_ptr<geo2d::host::WorkspaceHost> m_host;
    VESK::Container* m_pLayer;
    std::vector<ORVANE_VESK_KERNEL::CMessageListenerBase*> m_listeners;
    AddElementAnswerer m_answerer;
    geo2d::mfc::ScopedModalAnswerer m_installed;
    CommitFloor m_commit;
};

// At most one host is up at a time: the memory rows end the add rows' one.
std::unique_ptr<AddFixture> g_addFixture;
long g_addFixtureSize = -1;

void EndAddFixture() {
    g_addFixture.reset();
    g_addFixtureSize = -1;
}

void BM_AddObject(benchmark::State& state) {
    if (g_addFixtureSize != state.range(0)) {
        EndAddFixture();
        g_addFixture = std::make_unique<AddFixture>(state.range(0));
        g_addFixtureSize = state.range(0);
    }
    g_addFixture->Run(state);
}

// ---------------------------------------------------------------- start-up

// The shell started on the workspace file with "quit" on its input, until
// it has ended, against its floor: the same host opening and closing the
// same file in this process, which is what start-up must do.
void BM_ShellStartup(benchmark::State& state) {
    EndAddFixture();
    const std::string& file = geo2d::bench::WorkspaceFile(state.range(0));
    double startup = 0, floor = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        geo2d::shell::testing::ShellResult run =
            geo2d::shell::testing::RunShell({"--workspace", file, "--quiet"}, "quit\n", 3600);
        const double seconds = Seconds(Clock::now() - start);
        if (run.status != 0) {
            state.SkipWithError(("the shell failed: " + run.err).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        startup += seconds;
        start = Clock::now();
        geo2d::bench::OpenFile(file).reset();
        floor += Seconds(Clock::now() - start);
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["floor_seconds"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = startup / floor;
}

}  // namespace

// Sizes from the command line's point of view: every row at 10^3 to 10^6.
int main(int argc, char** argv) {
    for (long objects = 1000; objects <= 1000000; objects *= 10) {
        benchmark::RegisterBenchmark("BM_MemoryInMemory", BM_MemoryInMemory)
            ->Arg(objects)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_MemorySqlite", BM_MemorySqlite)
            ->Arg(objects)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_AddObject", BM_AddObject)
            ->Arg(objects)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        // Seconds an iteration from 10^5 on: one each, the repetitions give
        // the median.
        benchmark::internal::Benchmark* startup = benchmark::RegisterBenchmark("BM_ShellStartup", BM_ShellStartup);
        startup->Arg(objects)->UseManualTime()->Unit(benchmark::kMillisecond);
        if (objects >= 100000) startup->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    EndAddFixture();
    benchmark::Shutdown();
    return 0;
}
