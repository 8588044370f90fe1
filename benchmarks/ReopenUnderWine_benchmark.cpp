// The Windows build's reopening under Wine beside the Linux build's, on one
// workspace file, in the same run. Both are the host core reopening the
// file with the example module, timed inside the process by
// geo2d-reopen-timer (tools/reopen_timer): the Linux build's timer run
// directly, the Windows build's run under Wine through cmake/windows/wine-run,
// so that neither includes the start of its process or of Wine. The floor is
// the Linux build's reopening; ratio is the Windows build's over it.
// Each iteration runs one timer of each build, which opens the file once to
// warm it and then once timed. BM_ReopenWindowsUnderWineOnTwoProcessors
// runs both timers on the first two processors only, as on a machine of
// two: the store's threads then find no processors to spare, in either
// build.
//
// The Windows build is the one in GEO2D_WINDOWS_BUILD (a build folder), by
// default the windows preset's; without it the benchmark says so and is
// skipped.
//
// Run by hand: benchmarks/geo2d_reopen_under_wine_benchmark
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchmarkWorkspace.h"

namespace {

// The child's side of RunProgram: on the first `processors` processors (0:
// on all), its standard output into `out`, then the program. Only calls
// that are safe after a fork: the benchmark's process has threads of the
// store.
[[noreturn]] void ExecOn(char* const* argv, int processors, const int out[2]) {
    if (processors > 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int p = 0; p < processors; ++p) CPU_SET(p, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
    }
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv);
    _exit(127);
}

// Runs the program with these arguments (no shell between) on the first
// `processors` processors, and gives what it printed, or an empty text
// when it failed.
std::string RunProgram(const std::vector<std::string>& args, int processors) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) ExecOn(argv.data(), processors, out);
    close(out[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t n; pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return printed;
}

// The seconds a timer printed for its one timed opening, or -1.
double TimedOpening(const std::vector<std::string>& command, int processors) {
    const std::string printed = RunProgram(command, processors);
    if (printed.empty()) return -1;
    return std::strtod(printed.c_str(), nullptr);
}

std::string WindowsBuild() {
    const char* given = std::getenv("GEO2D_WINDOWS_BUILD");
    return given && *given ? given : GEO2D_WINDOWS_BUILD_DIR;
}

// The file as the Windows build names it: Wine's drive Z: is the root.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

void Report(benchmark::State& state, double total, double floor, long objects) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_seconds"] = floor / iterations;
    state.counters["ratio"] = total / floor;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["seconds_per_object"] = total / iterations / static_cast<double>(objects);
}

void ReopenBoth(benchmark::State& state, int processors) {
    const long objects = state.range(0);
    const std::string build = WindowsBuild();
    const std::string timer = build + "/bin/geo2d-reopen-timer.exe";
    if (access(timer.c_str(), R_OK) != 0) {
        state.SkipWithError(("no Windows build of geo2d-reopen-timer at " + timer).c_str());
        return;
    }
    const std::string& file = geo2d::bench::WorkspaceFile(objects);
    const std::vector<std::string> linuxTimer = {GEO2D_REOPEN_TIMER, file};
    const std::vector<std::string> windowsTimer = {GEO2D_WINE_RUN, build + "/wine", timer, WindowsPath(file)};
    double total = 0, floor = 0;
    for (auto _ : state) {
        const double onLinux = TimedOpening(linuxTimer, processors);
        const double underWine = TimedOpening(windowsTimer, processors);
        if (onLinux <= 0 || underWine <= 0) {
            state.SkipWithError("a timer did not reopen the workspace");
            return;
        }
        state.SetIterationTime(underWine);
        total += underWine;
        floor += onLinux;
    }
    Report(state, total, floor, objects);
}

void BM_ReopenWindowsUnderWine(benchmark::State& state) { ReopenBoth(state, 0); }
BENCHMARK(BM_ReopenWindowsUnderWine)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReopenWindowsUnderWineOnTwoProcessors(benchmark::State& state) { ReopenBoth(state, 2); }
BENCHMARK(BM_ReopenWindowsUnderWineOnTwoProcessors)
    ->Arg(100000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
