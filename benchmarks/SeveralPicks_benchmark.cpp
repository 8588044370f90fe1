// Several selected objects as one command (CommandRunner::PickEach, with the
// undo history as the hosts keep it), on workspace files held by the host
// core with the example module loaded, each beside its floor in the same
// run: the library's own command that does the same to the same objects,
// run through the same runner.
//
// BM_DeleteSeveral/N: every layer under the root picked with "删除图层"
// (delete layer) in one command, the library's question of each answered
// with the Yes given once. Floor: "删除所有数据层" (delete all data layers)
// on the root. N objects: N/10 layers with 9 point elements each.
//
// BM_HideShowSeveral/N: every layer picked with "关闭" (hide), then with
// "打开" (show), two commands. Floor: "隐藏所有数据层" then "显示所有数据层"
// (hide, show all data layers) on the root.
//
// Counters follow the project's convention: objects, floor_seconds, ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandRunner.h"
#include "TreeFacts.h"
#include "UndoHistory.h"
#include "WorkspaceHost.h"
#include "YesAnswerer.h"
#include "platform/mfc/ModalSeam.h"
#include "plugin/Geo2DConstants.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double TimeOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using Answerer = geo2d::bench::YesAnswerer;

const fs::path& Scratch() {
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("geo2d-several-bench-" + std::to_string(::getpid()));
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

// A host with its history and runner, as the desktop holds them.
struct Workspace {
    explicit Workspace(const std::string& path) {
        geo2d::host::HostOptions options;
        options.workspacePath = path;
        options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        if (!host.Open(options, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.c_str());
            std::abort();
        }
        undo = std::make_unique<geo2d::host::UndoHistory>(host, geo2d::nodestore::HistoryBounds{});
        runner = std::make_unique<geo2d::host::CommandRunner>(host, *undo);
    }
    void Check(const geo2d::host::CommandResult& result) const {
        if (result.kind == geo2d::host::CommandResult::Kind::Done) return;
        std::fprintf(stderr, "the command failed: %s\n", result.message.c_str());
        std::abort();
    }
    // Every layer under the root picked with caption.
    std::vector<geo2d::host::ObjectPick> Layers(const std::string& caption) const {
        std::vector<geo2d::host::ObjectPick> picks;
        for (VESK::PluginBase* layer : geo2d::host::ChildrenOf(host.Root())) picks.push_back({layer, caption});
        return picks;
    }
    void Several(const std::string& caption, int answer) { Check(runner->PickEach(Layers(caption), answer, {})); }
    void OnRoot(const std::string& caption) { Check(runner->Pick(host.Root(), caption, {})); }

    geo2d::host::WorkspaceHost host;
    std::unique_ptr<geo2d::host::UndoHistory> undo;
    std::unique_ptr<geo2d::host::CommandRunner> runner;
};

// N/10 layers under the root with 9 points each, made once per size.
std::string Prepared(long objects) {
    const fs::path file = Scratch() / ("made-" + std::to_string(objects) + ".geo2d");
    if (fs::exists(file)) return file.string();
    Answerer answerer;
    geo2d::mfc::ScopedModalAnswerer installed(&answerer);
    Workspace made(file.string());
    made.host.BeginCommand();
    for (long i = 0; i < objects / 10; ++i) {
        made.host.Root()->onExecute(FUNC_CREATE_DATA_LAYER, 0, 0);
        VESK::Container* layer = made.host.Root()->getChild(made.host.Root()->getChildCount() - 1);
        for (int e = 0; e < 9; ++e) layer->onExecute(FUNC_ADD_NODE, 0, 0);
    }
    std::string error;
    if (!made.host.EndCommand(&error)) std::abort();
    return file.string();
}

std::string CopyOf(const std::string& file) {
    const fs::path copy = Scratch() / "op.geo2d";
    fs::remove(copy);
    fs::remove(copy.string() + "-wal");
    fs::copy_file(file, copy);
    return copy.string();
}

// The command and its floor, each on a fresh copy of the same file, the
// opening outside the time.
void AgainstFloor(benchmark::State& state, const std::function<void(Workspace&)>& command,
                  const std::function<void(Workspace&)>& floor) {
    const std::string file = Prepared(state.range(0));
    Answerer answerer;
    geo2d::mfc::ScopedModalAnswerer installed(&answerer);
    double total = 0, floorTotal = 0;
    for (auto _ : state) {
        double seconds = 0;
        {
            Workspace workspace(CopyOf(file));
            seconds = TimeOf([&] { command(workspace); });
        }
        {
            Workspace workspace(CopyOf(file));
            floorTotal += TimeOf([&] { floor(workspace); });
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["floor_seconds"] = floorTotal / iterations;
    state.counters["ratio"] = floorTotal > 0 ? total / floorTotal : 0;
}

void BM_DeleteSeveral(benchmark::State& state) {
    AgainstFloor(
        state, [](Workspace& w) { w.Several(FUNC_DEL_LAYER, IDYES); }, [](Workspace& w) { w.OnRoot(FUNC_DEL_ALL_LAYERS); });
}

void BM_HideShowSeveral(benchmark::State& state) {
    AgainstFloor(
        state,
        [](Workspace& w) {
            w.Several(FUNC_LAYER_CLOSE, 0);
            w.Several(FUNC_LAYER_OPEN, 0);
        },
        [](Workspace& w) {
            w.OnRoot(FUNC_HIDE_ALL_LAYERS);
            w.OnRoot(FUNC_SHOW_ALL_LAYERS);
        });
}

BENCHMARK(BM_DeleteSeveral)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HideShowSeveral)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
