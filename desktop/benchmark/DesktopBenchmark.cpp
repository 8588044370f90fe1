// The desktop host's benchmark: opening a workspace of 10^5 objects in the
// main window and adding one layer to it through the window (a right click
// on the root, "创建数据层" chosen in its popup menu, the add dialog
// answered, the tree updated), each against the same on an empty
// workspace, which is its floor; opening it and adding the layer against
// the same through the host core alone, which shows what the window itself
// costs; and the filter box against a scan of the names. The rows against
// the host core and the filter are measured again with the process held to
// two processors.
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
#include "Processors.h"
#include "TextFilter.h"
#include "TreeFacts.h"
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

// Runs of the rows against the host core alone: each run times the window
// and then the core, so that both meet the machine as it is then (the
// file's pages in the system's cache, the durable commit's wait, the other
// programs' load).
constexpr int kPairedRuns = 7;

// Opening the file in a new main window until its tree shows, and through
// the host core alone, no window: what the window adds is the rest.
void OpenOverCoreTimes(geo2d::desktop::WorkspaceOpener& opener, const std::string& file, double* window,
                       double* core) {
    std::vector<double> windowTimes, coreTimes;
    for (int run = 0; run < kPairedRuns; ++run) {
        {
            std::unique_ptr<DesktopSession> session;
            windowTimes.push_back(Seconds([&] { session = std::make_unique<DesktopSession>(opener, file); }));
            if (!session->Opened()) Die("cannot open " + file + ": " + session->Status());
        }
        std::string error;
        std::unique_ptr<geo2d::desktop::DesktopWorkspace> workspace;
        coreTimes.push_back(Seconds([&] { workspace = opener.Open(file, &error); }));
        if (!workspace) Die("cannot open " + file + ": " + error);
    }
    *window = Median(windowTimes);
    *core = Median(coreTimes);
}

// A layer added to the root on one workspace, in turn through the window's
// own command path (what a pick runs once its popup menu is gone: the
// command and the window's update after it) and through the host core
// alone, whose changes the tree is then shown, not timed.
void CommandOverCoreTimes(geo2d::desktop::WorkspaceOpener& opener, const std::string& file, double* window,
                          double* core) {
    DesktopSession session(opener, file);
    const geo2d::desktop::ObjectHandle root = session.Object({session.RootLabel()});
    if (!root) Die("no root item in " + file);
    std::vector<double> windowTimes, coreTimes;
    for (int run = 0; run < kPairedRuns; ++run) {
        geo2d::mfc::ScriptedModalAnswerer answerer;
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("Window").Ok();
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type("Core").Ok();
        windowTimes.push_back(Seconds([&] { session.RunCommand(root, "创建数据层"); }));
        geo2d::desktop::CommandOutcome outcome;
        coreTimes.push_back(Seconds([&] { outcome = session.Workspace()->Run(root, "创建数据层"); }));
        if (!outcome.succeeded || !answerer.Satisfied()) Die("the layers were not added: " + answerer.Report());
        session.ShowChanges(outcome);
    }
    *window = Median(windowTimes);
    *core = Median(coreTimes);
}

// The filter: the text put into the box at once, as a paste puts it, with
// the whole tree shown (the root's rows), until the tree shows the matching
// objects with their ancestors; the box is emptied after each run (not
// timed). The box has taken the focus before, as it does before a person
// types, which made the workspace's table of names (*prepare).
double FilterTime(DesktopSession& session, const std::string& text, size_t* items, double* prepare) {
    *prepare = Seconds([&] { session.FocusFilter(); });
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        times.push_back(Seconds([&] { session.PasteFilter(text); }));
        *items = session.Items();
        session.PasteFilter("");
    }
    return Median(times);
}

// The floor of the filter, one pass over the objects' names: the host core
// alone, no window, reads every object's display name, alias (its node's)
// and type name (its factory's) and matches the text against them.
double HostNameScanTime(const std::string& file, const std::string& text, size_t* found) {
    std::unique_ptr<geo2d::host::WorkspaceHost> host = geo2d::bench::OpenFile(file);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const geo2d::desktop::TextFilter filter(text);
        size_t matches = 0;
        times.push_back(Seconds([&] {
            std::vector<VESK::PluginBase*> next{host->Root()};
            while (!next.empty()) {
                VESK::PluginBase* object = next.back();
                next.pop_back();
                matches += filter.Contains(object->getDisplayName()) || filter.Contains(geo2d::host::AliasOf(object)) ||
                           filter.Contains(geo2d::host::TypeNameOf(object));
                for (VESK::PluginBase* row : geo2d::host::ChildrenOf(object)) next.push_back(row);
            }
        }));
        *found = matches;
    }
    return Median(times);
}

// The filter's names matched without the host: every object's display
// name, alias and type name read beforehand into one array, what the
// workspace's table of names keeps. Beside it the filter shows what the
// window itself adds.
double NameScanTime(geo2d::desktop::DesktopWorkspace& workspace, const std::string& text, size_t* found) {
    std::vector<std::string> names;
    std::vector<geo2d::desktop::ObjectHandle> next{workspace.Root()};
    while (!next.empty()) {
        const geo2d::desktop::ObjectFacts facts = workspace.Facts(next.back());
        const std::vector<geo2d::desktop::ObjectHandle> rows = workspace.Rows(next.back());
        next.pop_back();
        next.insert(next.end(), rows.begin(), rows.end());
        names.insert(names.end(), {facts.displayName, facts.alias, facts.typeName});
    }
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const geo2d::desktop::TextFilter filter(text);
        size_t matches = 0;
        times.push_back(Seconds([&] {
            for (size_t i = 0; i < names.size(); i += 3)
                matches += filter.Contains(names[i]) || filter.Contains(names[i + 1]) || filter.Contains(names[i + 2]);
        }));
        *found = matches;
    }
    return Median(times);
}

// The window against the host core alone at 10^5 objects: opening, a
// command's update (one layer added, as BM_DesktopAddLayer adds it), and
// the filter, for one text that matches one layer and for one that
// matches every tenth object (each point of one name), and the table of
// names made by the first filter. `held` ends each row's operation
// ("OnTwoProcessors"), before its size.
std::vector<Row> WindowOverCoreRows(geo2d::desktop::WorkspaceOpener& opener, const std::string& file,
                                    const std::string& held) {
    const std::string suffix = held + "/" + std::to_string(kObjects);
    std::vector<Row> rows;
    double window = 0, core = 0;
    OpenOverCoreTimes(opener, file, &window, &core);
    rows.push_back(Row{"BM_DesktopOpenOverCore" + suffix, window, core, kObjects});
    CommandOverCoreTimes(opener, file, &window, &core);
    rows.push_back(Row{"BM_DesktopCommandOverCore" + suffix, window, core, kObjects});
    struct Text {
        const char* row;
        const char* text;
        double window = 0, array = 0;
        size_t items = 0;
    };
    Text texts[] = {{"BM_DesktopFilter", "l4242"}, {"BM_DesktopFilterManyShown", "P8"}};
    {
        DesktopSession session(opener, file);
        for (Text& text : texts) {
            double prepare = 0;
            size_t found = 0;
            text.window = FilterTime(session, text.text, &text.items, &prepare);
            text.array = NameScanTime(*session.Workspace(), text.text, &found);
            std::fprintf(stderr, "%s%s: %zu items shown for %zu matches; the box's first focus %.3f ms\n", text.row,
                         suffix.c_str(), text.items, found, prepare * 1e3);
        }
    }
    for (const Text& text : texts) {
        size_t found = 0;
        rows.push_back(Row{text.row + suffix, text.window, HostNameScanTime(file, text.text, &found), kObjects});
        rows.push_back(Row{text.row + ("OverNameArray" + suffix), text.window, text.array, kObjects});
    }
    return rows;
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
    rows.push_back(Row{"BM_DesktopOpen" + suffix, OpenTime(opener, large), OpenTime(opener, empty), kObjects});
    rows.push_back(Row{"BM_DesktopAddLayer" + suffix, AddLayerTime(opener, large), AddLayerTime(opener, empty), kObjects});
    rows.push_back(MoveLayerRow(opener, moving, kMovedElements));
    for (const Row& row : WindowOverCoreRows(opener, large, "")) rows.push_back(row);
    if (geo2d::desktop::bench::HoldToProcessors(2)) {
        for (const Row& row : WindowOverCoreRows(opener, large, "OnTwoProcessors")) rows.push_back(row);
        geo2d::desktop::bench::ReleaseProcessors();
    }
    Report(rows, json);
    return 0;
}
