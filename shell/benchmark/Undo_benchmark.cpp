// Undo of "删除所有数据层" (delete all data layers) on a workspace of N
// layers, against the delete itself as its floor: each iteration deletes
// everything (timed as the floor), then undoes it (timed as the operation),
// which builds all N layers again through their factories. Both run on a
// real host with the example module and an SQLite workspace, through the
// session as the shell runs them.
//   shell/benchmark/geo2d_undo_benchmark
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/Session.h"
#include "host_core/WorkspaceHost.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/geo2d-undo-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? buffer.data() : "/tmp";
}

// A host on a fresh workspace of `layers` vector layers under the root.
class Workspace {
public:
    explicit Workspace(int layers) : m_folder(ScratchFolder()) {
        geo2d::host::HostOptions options;
        options.workspacePath = m_folder + "/w.geo2d";
        options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        m_ok = m_host.Open(options, &error);
        if (!m_ok) std::fprintf(stderr, "cannot open the workspace: %s\n", error.c_str());
        std::string script;
        for (int i = 0; i < layers; ++i) script += u8"pick / 创建数据层\nclick 1\ntype L" + std::to_string(i) + "\nok\n";
        m_ok = m_ok && Run(script);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    bool Ok() const { return m_ok; }
    bool Run(std::string script) {
        std::FILE* file = fmemopen(script.data(), script.size(), "r");
        geo2d::shell::ScriptSource source(file, "benchmark");
        geo2d::shell::SessionOptions options;
        options.quiet = true;
        int status = geo2d::shell::Session(m_host, source, options).Run();
        std::fclose(file);
        return status == 0;
    }

private:
    std::string m_folder;
    geo2d::host::WorkspaceHost m_host;
    bool m_ok = false;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs command, then times its undo; the command itself, clocked beside
// it, is the floor.
void TimeUndoOf(benchmark::State& state, const char* command) {
    const int layers = static_cast<int>(state.range(0));
    Workspace workspace(layers);
    if (!workspace.Ok()) {
        state.SkipWithError("the workspace could not be built");
        return;
    }
    double floor = 0, operation = 0;
    for (auto _ : state) {
        // The benchmark's own time is the undo's; both are clocked here.
        state.PauseTiming();
        Clock::time_point start = Clock::now();
        bool done = workspace.Run(command);
        Clock::time_point middle = Clock::now();
        state.ResumeTiming();
        bool undone = workspace.Run("undo\n");
        Clock::time_point end = Clock::now();
        if (!done || !undone) {
            state.SkipWithError("the command or its undo failed");
            return;
        }
        floor += Seconds(middle - start);
        operation += Seconds(end - middle);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_seconds"] = floor / iterations;
    state.counters["ratio"] = operation / floor;
    state.counters["objects"] = layers;
}

void BM_UndoDeleteAll(benchmark::State& state) { TimeUndoOf(state, u8"pick / 删除所有数据层\nyes\n"); }
BENCHMARK(BM_UndoDeleteAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The undo of one rename among N layers, against the rename itself as its
// floor: the undo changes one node, and then checks the whole workspace as
// opening checks it before it commits, which the rename does not.
void BM_UndoRename(benchmark::State& state) { TimeUndoOf(state, u8"pick #1 重命名\nclear\ntype Renamed\nok\n"); }
BENCHMARK(BM_UndoRename)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
