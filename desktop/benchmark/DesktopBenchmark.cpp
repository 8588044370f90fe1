// The desktop host's benchmark: opening a workspace of 10^5 objects in the
// main window and adding one layer to it through the window (a right click
// on the root, "创建数据层" chosen in its popup menu, the add dialog
// answered, the tree updated), each against the same on an empty
// workspace, which is its floor; and opening it in the window against
// opening it through the host core alone, which shows what the window
// itself costs.
//
// Google Benchmark is not built for the Windows build (Debian ships it for
// the build machine only, without its sources), so this program measures
// on its own and reports what a Google Benchmark row reports: the time per
// iteration (the median of the runs) and the counters floor_seconds, ratio
// and objects, as a table or, with --benchmark_format=json, as Google
// Benchmark's JSON. Run by hand under Wine and Xvfb; times under Wine say
// little about Windows, the ratios more. The last row moves a layer of 10^3
// elements through the window's path against the store's own move of it in
// one transaction.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchmarkWorkspace.h"
#include "CoreWorkspace.h"
#include "MoveFloor.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "resources/resource.h"
#include "testing/DesktopSession.h"

namespace {

using geo2d::desktop::testing::DesktopSession;

constexpr long kObjects = 100000;
constexpr long kMovedElements = 1000;
constexpr int kRuns = 5;

struct Row {
    std::string name;
    double seconds = 0, floorSeconds = 0;
    long objects = 0;
};

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "geo2d_desktop_benchmark: %s\n", why.c_str());
    std::exit(1);
}

// Opening the workspace file in a new main window, until its tree shows.
double OpenTime(geo2d::desktop::WorkspaceOpener& opener, const std::string& file) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        std::unique_ptr<DesktopSession> session;
        times.push_back(Seconds([&] { session = std::make_unique<DesktopSession>(opener, file); }));
        if (!session->Opened()) Die("cannot open " + file + ": " + session->Status());
    }
    return Median(times);
}

// Opening the same file through the host core alone, no window: what the
// window adds to the opening is the rest.
double OpenWithoutWindowTime(geo2d::desktop::WorkspaceOpener& opener, const std::string& file) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        std::string error;
        std::unique_ptr<geo2d::desktop::DesktopWorkspace> workspace;
        times.push_back(Seconds([&] { workspace = opener.Open(file, &error); }));
        if (!workspace) Die("cannot open " + file + ": " + error);
    }
    return Median(times);
}

// One layer added through the window, as a person adds it.
double AddLayerTime(geo2d::desktop::WorkspaceOpener& opener, const std::string& file) {
    DesktopSession session(opener, file);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        geo2d::mfc::ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("Added").Ok();
        bool picked = false;
        times.push_back(Seconds([&] { picked = session.Pick({session.RootLabel()}, u8"创建数据层"); }));
        if (!picked || !answerer.Satisfied())
            Die("the layer was not added to " + file + ": " + answerer.Report() + " (status: " + session.Status() + ", root " + session.RootLabel() + ")");
    }
    return Median(times);
}

// The layer L0 of 10^3 elements moved into L1 and back under the root,
// alternately, last among the layers there (as a drop onto a layer puts
// it), through the window's own path (DesktopWorkspace::Move, the
// host core's move), against the store's own move of its node in one
// transaction on a copy of the same file (MoveFloor.h); both medians.
Row MoveLayerRow(geo2d::desktop::WorkspaceOpener& opener, const std::string& file, long elements) {
    const std::string copy = geo2d::bench::ScratchPath("desktop-move.geo2d");
    { geo2d::bench::MoveFloor made(file, copy); }
    geo2d::bench::MoveFloor floor(file, geo2d::bench::ScratchPath("desktop-move-floor.geo2d"));
    std::string error;
    std::unique_ptr<geo2d::desktop::DesktopWorkspace> workspace = opener.Open(copy, &error);
    if (!workspace) Die("cannot open " + copy + ": " + error);
    const geo2d::desktop::ObjectHandle root = workspace->Root();
    geo2d::desktop::ObjectHandle layer = workspace->Rows(root).at(0);
    const geo2d::desktop::ObjectHandle other = workspace->Rows(root).at(1);
    std::vector<double> times, floors;
    for (int run = 0; run < 2 * kRuns; ++run) {
        const bool intoOther = run % 2 == 0;
        geo2d::desktop::CommandOutcome outcome;
        times.push_back(Seconds([&] { outcome = workspace->Move(layer, intoOther ? other : root, -1, &layer); }));
        if (!outcome.succeeded || !layer) Die("the layer was not moved: " + outcome.summary);
        floors.push_back(floor.MoveOnce(intoOther));
    }
    return Row{"BM_DesktopMoveLayer/" + std::to_string(elements), Median(times), Median(floors), elements};
}

void Report(const std::vector<Row>& rows, bool json) {
    if (!json) {
        std::printf("%-32s %14s %14s %8s %8s\n", "Benchmark", "Time", "floor", "ratio", "objects");
        for (const Row& row : rows)
            std::printf("%-32s %11.3f ms %11.3f ms %8.2f %8ld\n", row.name.c_str(), row.seconds * 1e3,
                        row.floorSeconds * 1e3, row.seconds / row.floorSeconds, row.objects);
        return;
    }
    std::printf("{\n  \"context\": {\"executable\": \"geo2d_desktop_benchmark\", \"library_build_type\": \"release\"},\n"
                "  \"benchmarks\": [\n");
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::printf("    {\"name\": \"%s\", \"run_name\": \"%s\", \"run_type\": \"iteration\", \"iterations\": %d, "
                    "\"real_time\": %.9g, \"cpu_time\": %.9g, \"time_unit\": \"s\", \"floor_seconds\": %.9g, "
                    "\"ratio\": %.6g, \"objects\": %ld}%s\n",
                    row.name.c_str(), row.name.c_str(), kRuns, row.seconds, row.seconds, row.floorSeconds,
                    row.seconds / row.floorSeconds, row.objects, i + 1 < rows.size() ? "," : "");
    }
    std::printf("  ]\n}\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) json |= std::string(argv[i]) == "--benchmark_format=json";
    geo2d::desktop::CoreWorkspaceOpener opener = geo2d::desktop::OpenerWithModule(GEO2D_EXAMPLES_MODULE);
    const std::string& empty = geo2d::bench::WorkspaceFile(0);
    const std::string& large = geo2d::bench::WorkspaceFile(kObjects);
    const std::string& moving = geo2d::bench::MoveWorkspaceFile(kMovedElements);
    const std::string suffix = "/" + std::to_string(kObjects);
    std::vector<Row> rows;
    const double open = OpenTime(opener, large);
    rows.push_back(Row{"BM_DesktopOpen" + suffix, open, OpenTime(opener, empty), kObjects});
    rows.push_back(Row{"BM_DesktopOpenOverCore" + suffix, open, OpenWithoutWindowTime(opener, large), kObjects});
    rows.push_back(Row{"BM_DesktopAddLayer" + suffix, AddLayerTime(opener, large), AddLayerTime(opener, empty), kObjects});
    rows.push_back(MoveLayerRow(opener, moving, kMovedElements));
    Report(rows, json);
    return 0;
}
