// What one change costs beside a large tree: a workspace of `layers` layer
// nodes with ten element nodes each is built once, then each iteration adds
// one layer node with its values and an element beneath it, as one committed
// batch, and removes it again. The cost should not grow with the tree;
// reopening should grow linearly with it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/nodestore/NodeStore.h"
#include "pxnode/PxNode.h"

namespace {

using geo2d::nodestore::kWorkspaceStore;

// Gives the path of a store file inside a new folder and creates only the folder. The caller
// removes the folder again by deleting the path's parent. mkdtemp overwrites the six X characters
// in place, so the pattern is copied into a writable buffer that ends with a zero byte.
std::string ScratchFile() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/geo2d-bench-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return std::string(::mkdtemp(buffer.data())) + "/workspace.g2d";
}

void AddLayer(CPxNode& parent, const std::string& name, int elements) {
    CPxNode layer, element;
    parent.CreateSubNode(name.c_str(), layer);
    layer.SetAliasName(name.c_str());
    layer.SetValue("STATE", "visible", nullptr);
    layer.SetValue("CheckChange", "true", nullptr);
    for (int e = 0; e < elements; ++e) {
        layer.CreateSubNode(("e" + std::to_string(e)).c_str(), element);
        element.SetValue("STATE", "visible", nullptr);
    }
}

bool MountKind(bool sqlite, const std::string& path) {
    std::string error;
    return sqlite ? geo2d::nodestore::MountSqliteStore(kWorkspaceStore, path, error)
                  : geo2d::nodestore::MountMemoryStore(kWorkspaceStore, &error);
}

void BuildTree(int layers) {
    CPxNode top;
    top.OpenPath(kWorkspaceStore, "/");
    // Holding the store over the loop makes the whole build one batch instead of one for each
    // write. With 10000 layers that is 10000 * (1 + 10) = 110000 nodes.
    AcquirePlexor(kWorkspaceStore);
    for (int i = 0; i < layers; ++i) AddLayer(top, "layer" + std::to_string(i), 10);
    ReleasePlexor(kWorkspaceStore);
}

void AddOneLayer(benchmark::State& state, bool sqlite) {
    const std::string path = ScratchFile();
    if (!MountKind(sqlite, path)) {
        state.SkipWithError("cannot mount the store");
        return;
    }
    BuildTree(static_cast<int>(state.range(0)));
    CPxNode top;
    top.OpenPath(kWorkspaceStore, "/");
    for (auto _ : state) {
        CPlexor* store = AcquirePlexor(kWorkspaceStore);
        AddLayer(top, "extra", 1);
        ReleasePlexor(kWorkspaceStore);
        // The removal is a batch of its own. It must take "extra" away before the next round,
        // because a name already present under the top is refused and the round would then measure
        // something else.
        store = AcquirePlexor(kWorkspaceStore);
        store->Remove("/extra");
        ReleasePlexor(kWorkspaceStore);
    }
    geo2d::nodestore::UnmountAll();
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

void BM_AddOneLayerMemory(benchmark::State& state) { AddOneLayer(state, false); }
void BM_AddOneLayerSqlite(benchmark::State& state) { AddOneLayer(state, true); }

void BM_ReopenSqlite(benchmark::State& state) {
    const std::string path = ScratchFile();
    if (!MountKind(true, path)) {
        state.SkipWithError("cannot mount the store");
        return;
    }
    BuildTree(static_cast<int>(state.range(0)));
    // The file is closed before timing starts, so each round measures mounting the finished tree
    // from disk plus unmounting it.
    geo2d::nodestore::UnmountAll();
    for (auto _ : state) {
        MountKind(true, path);
        geo2d::nodestore::UnmountAll();
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

// The argument is the number of layers in the tree built beforehand. 0 gives the cost beside an
// empty store, to be compared with the cost at 10000.
BENCHMARK(BM_AddOneLayerMemory)->Arg(0)->Arg(10000);
BENCHMARK(BM_AddOneLayerSqlite)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReopenSqlite)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
