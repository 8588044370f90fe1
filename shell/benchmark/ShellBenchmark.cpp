// Times the shell on a large workspace against an empty one: one more
// "添加图层" (add layer) and one more "添加节点" (add node), each a whole
// command with its dialog and its commit, and the reopening of the
// workspace. The large workspace is built through a script of the shell's
// own grammar: --layers vector layers under the root, each with
// --elements-per-layer point elements (by default 10^4 and 10, so 10^5
// elements).
//
// Figures only; nothing is asserted. Run it from the build tree:
//   shell/benchmark/geo2d_shell_benchmark [--layers N] [--elements-per-layer M] [--repeat R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/ShellProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using geo2d::shell::testing::Count;
using geo2d::shell::testing::RunShell;
using geo2d::shell::testing::ShellProcess;
using geo2d::shell::testing::TempDir;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Layer i gets the id 1 + i * (1 + elements): ids are given in the order
// objects appear.
std::string BuildScript(int layers, int elements) {
    std::string script;
    int id = 1;
    for (int i = 0; i < layers; ++i) {
        int layer = id++;
        script += u8"pick / 创建数据层\nclick 1\ntype L" + std::to_string(i) + "\nok\n";
        for (int e = 0; e < elements; ++e, ++id)
            script += u8"pick #" + std::to_string(layer) + u8" 添加节点\nclick 1\ntype p" + std::to_string(e) + "\nok\n";
    }
    return script;
}

struct Figures {
    double reopen = 0;    // start until the first answer, seconds
    double addLayer = 0;  // one more layer under a layer, median seconds
    double addNode = 0;   // one more element in a layer, median seconds
};

// Sends a command and waits for its "done:" line; the time it took.
double TimeCommand(ShellProcess& shell, const std::string& lines, size_t& done) {
    Clock::time_point start = Clock::now();
    shell.Send(lines);
    if (!shell.WaitForOutput("done:", ++done, 120000)) {
        std::fprintf(stderr, "the shell did not answer:\n%s\n", shell.Out().c_str());
        std::exit(1);
    }
    return Seconds(Clock::now() - start);
}

Figures Measure(const std::string& file, int repeat) {
    Figures figures;
    Clock::time_point start = Clock::now();
    ShellProcess shell({"--workspace", file});
    shell.Send("menu /");
    if (!shell.WaitForOutput("menu of #0 /", 1, 600000)) {
        std::fprintf(stderr, "the shell did not start:\n%s\n", shell.Out().c_str());
        std::exit(1);
    }
    figures.reopen = Seconds(Clock::now() - start);
    size_t done = 0;
    std::vector<double> layer, node;
    for (int i = 0; i < repeat; ++i) {
        layer.push_back(TimeCommand(shell, u8"pick #1 添加图层\nclick 1\ntype extra\nok", done));
        node.push_back(TimeCommand(shell, u8"pick #1 添加节点\nclick 1\ntype extra\nok", done));
    }
    figures.addLayer = Median(layer);
    figures.addNode = Median(node);
    shell.Finish(600);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    int layers = 10000, elements = 10, repeat = 15;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (arg == "--layers") layers = value;
        else if (arg == "--elements-per-layer") elements = value;
        else if (arg == "--repeat") repeat = value;
    }
    TempDir dir;
    const std::string small = dir.Path("small.geo2d"), large = dir.Path("large.geo2d");
    // Both hold one layer, #1, to add to.
    if (RunShell({"--workspace", small, "--quiet"}, BuildScript(1, 0)).status != 0) return 1;

    Clock::time_point start = Clock::now();
    auto built = RunShell({"--workspace", large, "--quiet"}, BuildScript(layers, elements), 3 * 3600);
    if (built.status != 0) {
        std::fprintf(stderr, "building the workspace failed:\n%s\n", built.err.c_str());
        return 1;
    }
    double buildSeconds = Seconds(Clock::now() - start);
    long commands = static_cast<long>(layers) * (1 + elements);

    Figures empty = Measure(small, repeat);
    Figures big = Measure(large, repeat);
    std::printf("workspace: %d layers, %ld elements, built by %ld commands in %.1f s (%.2f ms a command)\n", layers,
                static_cast<long>(layers) * elements, commands, buildSeconds, 1000 * buildSeconds / commands);
    std::printf("%-26s %12s %12s %8s\n", "", "empty", "large", "ratio");
    std::printf("%-26s %10.2f ms %10.2f ms %8.2f\n", "add layer (median)", 1000 * empty.addLayer, 1000 * big.addLayer,
                big.addLayer / empty.addLayer);
    std::printf("%-26s %10.2f ms %10.2f ms %8.2f\n", "add node (median)", 1000 * empty.addNode, 1000 * big.addNode,
                big.addNode / empty.addNode);
    std::printf("%-26s %10.2f ms %10.2f ms %8.2f\n", "reopen (to first answer)", 1000 * empty.reopen, 1000 * big.reopen,
                big.reopen / empty.reopen);
    std::printf("reopen per object: %.2f us\n", 1e6 * (big.reopen - empty.reopen) / (commands + 1));
    return 0;
}
