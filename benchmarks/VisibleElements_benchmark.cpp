// The visible-elements query on workspaces of 10^3 to 10^6 elements, half of
// them shown themselves (every other one in key order), nine to a layer
// under one root, every tenth layer hidden, so that an element's answer
// asks the layers above it as a person's workspace makes it; beside its
// floor: the bare
// walk of the same map collecting the visible pointers into a vector, timed
// in the same iterations (counters objects, floor_seconds, ratio). A second
// walk gathers into the framework's CArray with its standard growth (a step
// of at most 1024 entries), to show why the query does not: that list copies
// itself over and over on large workspaces. Each reports time per element
// through the items-per-second counter. A last row holds the query over a
// chain of 10^4 layers, an element on each, against the same side by side.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mfc/afxtempl.h"
#include "plugin/Geo2dBaseMsgObj.h"
#include "vesk/Framework.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One workspace at a time, rebuilt when the size changes: building 10^6
// elements takes far longer than the runs that measure them.
class BenchWorkspace {
public:
    explicit BenchWorkspace(long count) : m_root("root", "{BENCHMARK-LAYER}") {
        VESK::ElementManager* manager = m_workspace.createDefaultElementManager();
        char name[32];
        VESK::Container* layer = nullptr;
        for (long i = 0; i < count; ++i) {
            if (i % 9 == 0) layer = AddLayer(i / 9);
            std::snprintf(name, sizeof name, "element%08ld", i);
            auto* element = new VESK::Element(name, "{BENCHMARK-ELEMENT}");
            element->setVisible(i % 2 == 0);
            manager->addElement(element);
            layer->attachObject(element);
        }
        m_manager = manager;
    }
    BenchWorkspace(const BenchWorkspace&) = delete;
    BenchWorkspace& operator=(const BenchWorkspace&) = delete;
    const VESK::ElementManager& manager() const { return *m_manager; }

private:
    VESK::Container* AddLayer(long number) {
        auto* layer = new VESK::Container("layer" + std::to_string(number), "{BENCHMARK-LAYER}");
        layer->setVisible(number % 10 != 9, false);
        m_root.addChild(layer);
        return layer;
    }

    VESK::Workspace m_workspace;
    // After the workspace: the layers, and the elements they hold, go before
    // the manager does.
    VESK::Container m_root;
    VESK::ElementManager* m_manager = nullptr;
};

std::unique_ptr<BenchWorkspace> g_workspace;
long g_workspaceSize = -1;

const BenchWorkspace& WorkspaceOf(long count) {
    if (g_workspaceSize != count) {
        g_workspace.reset();
        g_workspace = std::make_unique<BenchWorkspace>(count);
        g_workspaceSize = count;
    }
    return *g_workspace;
}

// The floor: the bare walk of the same map collecting the visible pointers.
double BareWalk(const VESK::ElementManager& manager) {
    Clock::time_point start = Clock::now();
    std::vector<VESK::Element*> visible;
    for (const auto& entry : manager.getElementMap()) {
        if (entry.second != nullptr && entry.second->isVisible()) visible.push_back(entry.second);
    }
    benchmark::DoNotOptimize(visible.data());
    benchmark::ClobberMemory();
    return Seconds(Clock::now() - start);
}

// The query and its floor in each iteration, so that both meet the same
// state of the machine.
void BM_VisibleElementsQuery(benchmark::State& state) {
    const long count = state.range(0);
    const VESK::ElementManager& manager = WorkspaceOf(count).manager();
    CGeo2dBaseMsgObj listener;
    double query = 0, floor = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        VESK::Element** elements = nullptr;
        long found = 0;
        listener.QueryVisibleElements(&elements, &found);
        benchmark::DoNotOptimize(elements);
        benchmark::DoNotOptimize(found);
        const double seconds = Seconds(Clock::now() - start);
        state.SetIterationTime(seconds);
        query += seconds;
        floor += BareWalk(manager);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["objects"] = static_cast<double>(count);
    state.counters["floor_seconds"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = query / floor;
}

// count layers, each holding one element, either in a chain (each layer
// under the one before) or side by side under one root; one layer halfway
// is hidden and shown again before each query, so that no container's kept
// answer holds and the query makes them afresh.
class ShapedWorkspace {
public:
    ShapedWorkspace(long count, bool chain) : m_root("root", "{BENCHMARK-LAYER}") {
        VESK::ElementManager* manager = m_workspace.createDefaultElementManager();
        VESK::Container* parent = &m_root;
        for (long i = 0; i < count; ++i) {
            auto* layer = new VESK::Container("layer" + std::to_string(i), "{BENCHMARK-LAYER}");
            parent->addChild(layer);
            if (chain) parent = layer;
            auto* element = new VESK::Element("element" + std::to_string(i), "{BENCHMARK-ELEMENT}");
            manager->addElement(element);
            layer->attachObject(element);
            if (i == count / 2) m_middle = layer;
        }
    }
    ShapedWorkspace(const ShapedWorkspace&) = delete;
    ShapedWorkspace& operator=(const ShapedWorkspace&) = delete;

    double TimedQuery() {
        m_middle->setVisible(false, false);
        m_middle->setVisible(true, false);
        CGeo2dBaseMsgObj listener;
        VESK::Element** elements = nullptr;
        long found = 0;
        Clock::time_point start = Clock::now();
        listener.QueryVisibleElements(&elements, &found);
        benchmark::DoNotOptimize(elements);
        return Seconds(Clock::now() - start);
    }

private:
    VESK::Workspace m_workspace;
    VESK::Container m_root;
    VESK::Container* m_middle = nullptr;
};

// The query over a chain of layers as deep as there are elements, beside
// its floor: the same query over as many layers side by side. Each
// iteration builds both, one at a time, as the workspace is one.
void BM_VisibleElementsQueryDeepChain(benchmark::State& state) {
    const long count = state.range(0);
    g_workspace.reset();
    g_workspaceSize = -1;
    double query = 0, floor = 0;
    for (auto _ : state) {
        const double seconds = ShapedWorkspace(count, true).TimedQuery();
        state.SetIterationTime(seconds);
        query += seconds;
        floor += ShapedWorkspace(count, false).TimedQuery();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["objects"] = static_cast<double>(2 * count);
    state.counters["floor_seconds"] = floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = query / floor;
}

void BM_CArrayStandardGrowthWalk(benchmark::State& state) {
    const long count = state.range(0);
    const VESK::ElementManager& manager = WorkspaceOf(count).manager();
    for (auto _ : state) {
        CArray<VESK::Element*, VESK::Element*> visible;
        for (const auto& entry : manager.getElementMap()) {
            if (entry.second != nullptr && entry.second->isVisible()) visible.Add(entry.second);
        }
        benchmark::DoNotOptimize(visible.GetData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

// Each size runs the query (with its floor) and then the CArray walk on the
// same workspace.
int main(int argc, char** argv) {
    for (long count = 1000; count <= 1000000; count *= 10) {
        benchmark::RegisterBenchmark("BM_VisibleElementsQuery", BM_VisibleElementsQuery)
            ->Arg(count)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_CArrayStandardGrowthWalk", BM_CArrayStandardGrowthWalk)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_VisibleElementsQueryDeepChain", BM_VisibleElementsQueryDeepChain)
        ->Arg(10000)
        ->UseManualTime()
        ->Iterations(30)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_workspace.reset();
    return 0;
}
