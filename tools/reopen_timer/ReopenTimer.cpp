// geo2d-reopen-timer: how long the host core takes to reopen one workspace
// file, from inside the process, so that a build run under an emulation
// layer is timed without the layer's own start-up. It opens the host on
// the file (with the example module, or the modules given) as often as
// asked, prints the seconds of each opening on a line of its own, and exits
// with 0 when every opening succeeded.
//   geo2d-reopen-timer <workspace file> [--times N] [--module <file>]...
// The first opening warms the file's pages and the loaded modules and is
// not printed; the host is closed after each opening, untimed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WorkspaceHost.h"

namespace {

struct Arguments {
    std::string workspace;
    long times = 1;
    std::vector<std::string> modules;
};

bool Parse(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--times" && i + 1 < argc) {
            arguments.times = std::strtol(argv[++i], nullptr, 10);
        } else if (word == "--module" && i + 1 < argc) {
            arguments.modules.push_back(argv[++i]);
        } else if (arguments.workspace.empty() && word.rfind("--", 0) != 0) {
            arguments.workspace = word;
        } else {
            return false;
        }
    }
    if (arguments.modules.empty()) arguments.modules.push_back(GEO2D_EXAMPLES_MODULE);
    return !arguments.workspace.empty() && arguments.times > 0;
}

// Seconds until the host is open on the file, or -1 (the reason in error).
double OpenOnce(const Arguments& arguments, std::string& error) {
    geo2d::host::HostOptions options;
    options.workspacePath = arguments.workspace;
    options.modules = arguments.modules;
    const auto start = std::chrono::steady_clock::now();
    auto host = std::make_unique<geo2d::host::WorkspaceHost>();
    if (!host->Open(options, &error)) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    host.reset();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) {
        std::fprintf(stderr, "usage: geo2d-reopen-timer <workspace file> [--times N] [--module <file>]...\n");
        return 2;
    }
    for (long i = 0; i <= arguments.times; ++i) {
        std::string error;
        const double seconds = OpenOnce(arguments, error);
        if (seconds < 0) {
            std::fprintf(stderr, "geo2d-reopen-timer: %s: %s\n", arguments.workspace.c_str(), error.c_str());
            return 1;
        }
        if (i > 0) std::printf("%.6f\n", seconds);
    }
    return 0;
}
