// The visible-elements query on workspaces of 10^3 to 10^6 elements, half of
// them visible (every other one in key order), beside its limit: the bare
// walk of the same map collecting the visible pointers into a vector. A third
// walk gathers into the framework's CArray with its standard growth (a step
// of at most 1024 entries), to show why the query does not: that list copies
// itself over and over on large workspaces. Each reports time per element
// through the items-per-second counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "mfc/afxtempl.h"
#include "plugin/Geo2dBaseMsgObj.h"
#include "vesk/Framework.h"

namespace {

// One workspace at a time, rebuilt when the size changes: building 10^6
// elements takes far longer than the runs that measure them.
class BenchWorkspace {
public:
    explicit BenchWorkspace(long count) {
        VESK::ElementManager* manager = m_workspace.createDefaultElementManager();
        char name[32];
        for (long i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "element%08ld", i);
            auto* element = new VESK::Element(name, "{BENCHMARK-ELEMENT}");
            element->setVisible(i % 2 == 0);
            manager->addElement(element);
        }
        m_manager = manager;
    }
    const VESK::ElementManager& manager() const { return *m_manager; }

private:
    VESK::Workspace m_workspace;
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

void BM_VisibleElementsQuery(benchmark::State& state) {
    const long count = state.range(0);
    WorkspaceOf(count);
    CGeo2dBaseMsgObj listener;
    for (auto _ : state) {
        VESK::Element** elements = nullptr;
        long found = 0;
        listener.QueryVisibleElements(&elements, &found);
        benchmark::DoNotOptimize(elements);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BareWalk(benchmark::State& state) {
    const long count = state.range(0);
    const VESK::ElementManager& manager = WorkspaceOf(count).manager();
    for (auto _ : state) {
        std::vector<VESK::Element*> visible;
        for (const auto& entry : manager.getElementMap()) {
            if (entry.second != nullptr && entry.second->isVisible()) visible.push_back(entry.second);
        }
        benchmark::DoNotOptimize(visible.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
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

// Each size runs the query and then the walk on the same workspace.
int main(int argc, char** argv) {
    for (long count = 1000; count <= 1000000; count *= 10) {
        benchmark::RegisterBenchmark("VisibleElementsQuery", BM_VisibleElementsQuery)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BareWalk", BM_BareWalk)->Arg(count)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("CArrayStandardGrowthWalk", BM_CArrayStandardGrowthWalk)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_workspace.reset();
    return 0;
}
