// Adding many layers of one name under the root against as many of distinct
// names, each the whole shell process on a fresh workspace file: N picks of
// "创建数据层" (create data layer), each with its dialog answered (row 1, the
// name, OK) and committed as the shell commits a command.
//
// BM_SameNameSiblings/N: N layers all named "L" (their nodes become L, L#2,
// L#3...), against the floor of N layers named L0, L1... in the same
// iteration. BM_SameNameSiblingsOnTwoProcessors/N: the same with both shells
// held to processors 0 and 1, as on a small machine. Both rows also give the
// processor time of every thread of the shells (cpu_all_threads and
// floor_cpu_all_threads), from the kernel's account of the children waited for.
//
// Counters follow the project's convention: objects, floor_seconds, ratio.
//   shell/benchmark/geo2d_siblings_benchmark
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "testing/ShellProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using geo2d::shell::testing::RunShell;
using geo2d::shell::testing::ShellResult;
using geo2d::shell::testing::TempDir;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); }

// Processor time, user and system, of every child waited for so far.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

std::string Script(long layers, bool oneName) {
    std::string script;
    for (long i = 0; i < layers; ++i) {
        const std::string name = oneName ? std::string("L") : "L" + std::to_string(i);
        script += u8"pick / 创建数据层\nclick 1\ntype " + name + "\nok\n";
    }
    return script;
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
};

// One shell building the layers on a fresh file; false when it failed.
bool BuildOnce(const std::string& script, Run& run, std::string& error) {
    TempDir dir;
    const double cpuBefore = ChildrenCpuSeconds();
    const Clock::time_point start = Clock::now();
    const ShellResult result = RunShell({"--workspace", dir.Path("w.geo2d"), "--quiet"}, script, 3600);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
    if (result.status != 0 || !result.err.empty()) {
        error = "the shell failed (" + std::to_string(result.status) + "): " + result.err;
        return false;
    }
    return true;
}

// Holds this process, and so the shells it starts, to processors 0 and 1
// while it lives.
class OnTwoProcessors {
public:
    OnTwoProcessors() {
        m_bSaved = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(0, &two);
        CPU_SET(1, &two);
        m_bHeld = sched_setaffinity(0, sizeof two, &two) == 0;
    }
    OnTwoProcessors(const OnTwoProcessors&) = delete;
    OnTwoProcessors& operator=(const OnTwoProcessors&) = delete;
    ~OnTwoProcessors() {
        if (m_bSaved) sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool Held() const { return m_bHeld; }

private:
    cpu_set_t m_saved{};
    bool m_bSaved = false;
    bool m_bHeld = false;
};

void Measure(benchmark::State& state) {
    const long layers = state.range(0);
    const std::string same = Script(layers, true), distinct = Script(layers, false);
    Run total, floor;
    for (auto _ : state) {
        Run one, base;
        std::string error;
        if (!BuildOnce(same, one, error) || !BuildOnce(distinct, base, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(one.seconds);
        total.seconds += one.seconds;
        total.cpuSeconds += one.cpuSeconds;
        floor.seconds += base.seconds;
        floor.cpuSeconds += base.cpuSeconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(layers);
    state.counters["floor_seconds"] = floor.seconds / iterations;
    state.counters["ratio"] = total.seconds / floor.seconds;
    state.counters["cpu_all_threads_seconds"] = total.cpuSeconds / iterations;
    state.counters["floor_cpu_all_threads_seconds"] = floor.cpuSeconds / iterations;
    state.counters["cpu_ratio"] = total.cpuSeconds / floor.cpuSeconds;
}

void BM_SameNameSiblings(benchmark::State& state) { Measure(state); }

void BM_SameNameSiblingsOnTwoProcessors(benchmark::State& state) {
    OnTwoProcessors held;
    if (!held.Held()) {
        state.SkipWithError("cannot hold the process to processors 0 and 1");
        return;
    }
    Measure(state);
}

}  // namespace

BENCHMARK(BM_SameNameSiblings)->Arg(2000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameNameSiblingsOnTwoProcessors)
    ->Arg(2000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
