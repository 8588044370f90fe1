// Moving a layer of 10^3 elements through the host core, against the
// store's own move of its node in one transaction.
//
// BM_MoveLayer/N: the layer L0 with N point elements moved into the layer
// L1 and back under the root, alternately, last among the layers there (as
// a drop onto a layer puts it), each one command of the host
// core (ObjectMover): the checks, the node moved in one store batch, the
// workspace checked, the change recorded for undo, committed to the
// workspace file, and the layer with its elements built again through the
// example module's factories. Its floor, measured in the same iterations
// on a copy of the file: the store's own MoveNode of the same node between
// the same parents in one transaction (MoveFloor.h).
//
// BM_MoveLayerInWorkspace/N: the same for a layer of 9 elements among the
// N objects of the benchmarks' usual workspace, which shows that a move
// costs what the moved part holds, not what the workspace holds.
//
// Counters follow the project's convention: objects (the elements moved,
// or the workspace's objects), floor_seconds, ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchmarkWorkspace.h"
#include "MoveFloor.h"
#include "ObjectMove.h"

namespace {

using Clock = std::chrono::steady_clock;

void MoveLayer(benchmark::State& state, const std::string& file, long objects) {
    geo2d::bench::MoveFloor floor(file, geo2d::bench::ScratchPath("move-floor.geo2d"));
    const std::string copy = geo2d::bench::ScratchPath("move-host.geo2d");
    {
        geo2d::bench::MoveFloor made(file, copy);
    }
    std::unique_ptr<geo2d::host::WorkspaceHost> host = geo2d::bench::OpenFile(copy);
    geo2d::host::UndoHistory undo(*host, geo2d::nodestore::HistoryBounds());
    geo2d::host::CommandRunner runner(*host, undo);
    geo2d::host::ObjectMover mover(*host, undo, runner);
    double floorSeconds = 0, moveSeconds = 0;
    bool intoOther = true;
    // By their short ids, which a move keeps.
    const std::string moving = "#" + std::to_string(host->Index().IdOf(host->Root()->getChild(0)));
    const std::string other = "#" + std::to_string(host->Index().IdOf(host->Root()->getChild(1)));
    std::string error;
    for (auto _ : state) {
        VESK::Container* root = host->Root();
        VESK::PluginBase* layer = host->Index().Resolve(root, moving, &error);
        VESK::PluginBase* parent = intoOther ? host->Index().Resolve(root, other, &error) : root;
        const Clock::time_point start = Clock::now();
        const geo2d::host::CommandResult moved = mover.Move(layer, parent, -1);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (moved.kind != geo2d::host::CommandResult::Kind::Done) {
            state.SkipWithError(moved.message.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        moveSeconds += seconds;
        floorSeconds += floor.MoveOnce(intoOther);
        intoOther = !intoOther;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["floor_seconds"] = floorSeconds / iterations;
    state.counters["ratio"] = moveSeconds / floorSeconds;
}

void BM_MoveLayer(benchmark::State& state) {
    MoveLayer(state, geo2d::bench::MoveWorkspaceFile(state.range(0)), state.range(0));
}

void BM_MoveLayerInWorkspace(benchmark::State& state) {
    MoveLayer(state, geo2d::bench::WorkspaceFile(state.range(0)), state.range(0));
}

BENCHMARK(BM_MoveLayer)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveLayerInWorkspace)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
