#!/usr/bin/env python3
"""Runs every benchmark binary of a build (or reads their JSON output) and
writes docs/performance.md with the table of workspace operations beside
their floors, in total and per object, and one plot per operation
(docs/perf-*.png): its cost per object against the size on log axes, or, for
an operation measured at one size only, as a bar beside its floor's.

    python3 tools/perf_report.py build/plain            # run, then write
    python3 tools/perf_report.py --json out/*.json      # only write

A benchmark binary is any executable under the build folder that links
Google Benchmark. Rows follow the project's convention: BM_<Operation>/<objects>
with the counters objects, floor_seconds and ratio (memory rows:
bytes_per_object, floor_bytes_per_object and ratio). Rows without a floor are
listed in a second table. Medians of the repetitions are shown.

Needs Python 3 and matplotlib (Debian: python3-matplotlib); a docs tool,
not part of the build or the tests.
"""

import argparse
import datetime
import json
import math
import os
import platform
import re
import statistics
import subprocess
import sys
import textwrap

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The operations of the table, in its order: a pattern on the operation's
# name, the label shown, the goal for its ratio and the smallest size the
# goal is set for (the sizes: below them fixed costs dominate),
# whether its plot shows the cost per object of the workspace (False: per
# operation, for operations on one object) and what dominates its cost (from
# profiles of these benchmarks; the figures themselves come from the run).
OPERATIONS = [
    (r"^AddObject$", "add one object", (1.3, 10 ** 5), False,
     "the durable commit (fsync of the write-ahead log) and the announcement to every listener, "
     "both in the floor"),
    (r"^ReopenWindowsUnderWine$", "reopen, the Windows build under Wine", (2.0, 10 ** 5), True,
     "(the floor: the Linux build reopening the same file, both timed inside the process by "
     "geo2d-reopen-timer) Wine's heap, which serves one thread at a time: the Windows build takes "
     "about as long on two processors as on all, while the Linux build's reading and checking threads "
     "run side by side on the processors they find spare"),
    (r"^ReopenWindowsUnderWineOnTwoProcessors$", "reopen, the Windows build under Wine, on two processors",
     (2.0, 10 ** 5), True, "both builds on the first two processors of the machine"),
    (r"^ReopenOnTwoProcessors$", "reopen, on two processors", (1.5, 10 ** 4), True,
     "(as reopen, with every thread held to two processors) the checks on their own thread beside the "
     "host's reading and building"),
    (r"^ReopenOnOneProcessor$", "reopen, on one processor", (2.0, 10 ** 4), True,
     "(as reopen, with every thread held to one processor) the checks on the host's thread, after the "
     "reading"),
    (r"reopen", "reopen", (1.5, 10 ** 4), True,
     "the host's thread reading every node row, then every value row, on the store's own connection "
     "(each row handed to a function of the connection inside SQLite's scan, as the floor reads them), "
     "then building each object through the modules' factories, each added to the element manager's map "
     "(a quarter of the building), bound to its node and indexed (an object just made, with no look for an "
     "id it has). The reading checks each row's kinds and takes no hash of a sound row. The opening checks "
     "run meanwhile on one read-only peek at the file and one thread of their own, where a processor is to "
     "spare (else on the host's thread, after the reading): the file's pages (SQLite's quick check), the "
     "node indexes against the node rows the reading took, and the value index summed as keyed hashes "
     "against the same sum of the value rows, which the checks take from the rows in memory once the "
     "reading hands them over (\"cpu all threads\" is the processor time of the whole process, theirs "
     "included); the rows are given back on a thread of their own afterwards"),
    (r"^UndoDeleteAll$", "undo of \"删除所有数据层\" (delete all layers)", None, True,
     "(the floor: the deletion itself, with undo recorded) applying the recorded changes backwards, "
     "then building the layers and elements again through their factories"),
    (r"^UndoRename$", "undo of one rename", None, True,
     "(the floor: the rename itself) the check of the whole workspace that an undo makes before it "
     "commits, as opening does, so that its cost grows with the workspace"),
    (r"delete", "\"删除所有数据层\" (delete all layers)", (2.0, 0), True,
     "one removal statement per layer (its node or subtree, the values and the parent's count "
     "through the connection's trigger) where the floor deletes every row in two statements; "
     "then the durable commit"),
    (r"hide.*show|show.*hide", "hide all, then show all", (2.0, 0), True, ""),
    (r"hide", "hide all", (2.0, 0), True, ""),
    (r"show", "show all", (2.0, 0), True, ""),
    (r"^MemoryInMemory$", "memory, in-memory store", (2.5, 10 ** 5), True,
     "the store's nodes (a record of texts, a name-index entry and a sub-node entry each) "
     "and the element manager's map"),
    (r"^MemorySqlite$", "memory, SQLite store", (1.5, 10 ** 5), True,
     "the element manager's map (a node with the key per element), SQLite's page cache (2 MB), "
     "the shell's id index and the kernel's listener registry"),
    (r"start", "shell start-up", None, True, "the host's opening of the workspace, as the floor"),
    (r"^Build$", "build, one command per object", None, True, ""),
    (r"^SameNameSiblings$", "build, one command per layer, all of one name against distinct names", (1.5, 2000), True,
     "(the whole shell process; the floor: as many layers of distinct names) the durable commit of each "
     "command, as in the floor; a layer of a taken name looks up two more names in the store than one of "
     "its own (the number given last, then the next), whatever the number of siblings of that name"),
    (r"^SameNameSiblingsOnTwoProcessors$",
     "build, one command per layer, all of one name against distinct names, on two processors", (1.5, 2000), True,
     ""),
    (r"^MoveLayer$", "move a layer of 10^3 elements (one command)", (2.0, 1000), True,
     "(the floor: the store's own move of the layer's node in one transaction) reading the moved branch's "
     "rows back and checking them, then building the layer and its elements again through their "
     "factories under the new parent, as undo builds what it brings back"),
    (r"^MoveLayerInWorkspace$", "move a layer of 9 elements among 10^5 objects (one command)", None, True,
     "(the floor: the store's own move in one transaction) the same as for 10^3 elements: what the moved "
     "part holds, not the workspace"),
    (r"^VisibleElementsQuery$", "visible-elements query", None, True,
     "the walk of the element manager's map, as the floor"),
]

# The desktop host's rows (geo2d_desktop_benchmark of the Windows build, run
# under Wine; its JSON given with --json), each also held to two processors
# ("OnTwoProcessors"). Matched before OPERATIONS, whose words ("show",
# "reopen") some of their names contain, and listed after them.
DESKTOP_OPERATIONS = [
    (r"^DesktopOpen$", "desktop: opening in the window, against an empty workspace", None, True,
     "(under Wine) the host core's reopening, then the "
     "root's 10^4 items and the visible elements' count"),
    (r"^DesktopAddLayer$", "desktop: adding a layer through the popup menu and its dialog, against an empty workspace",
     None, False, "the popup menu and the dialog as a person goes through them, then the command"),
    (r"^DesktopMoveLayer$", "desktop: a layer of 10^3 elements moved through the window's path, against the "
     "store's own move in one transaction", (2.0, 10 ** 3), False,
     "(under Wine) the move as the host core runs it: the moved branch checked, read back and built again "
     "through the modules' factories, against the floor's one changed row and durable commit"),
]
for held, words in (("", ""), ("OnTwoProcessors", ", on two processors")):
    DESKTOP_OPERATIONS += [
        (r"^DesktopOpenOverCore%s$" % held, "desktop: opening in the window, against the host core's reopening alone"
         + words, (1.3, 10 ** 5), True,
         "" if held else "(under Wine) the host core's reopening, as the floor; "
         "then the window inserts the root's 10^4 items and lays them out, their facts read in one transaction "
         "of the store, and gives its list of no rows of its own the visible elements' count, each text asked "
         "for as it is shown"),
        (r"^DesktopCommandOverCore%s$" % held, "desktop: a command's window update (a layer added), against the "
         "host core's command alone" + words, (1.2, 10 ** 5), False,
         "" if held else "(under Wine) the command itself, as the floor; the window inserts one item among the "
         "root's 10^4 and reads the selected object's properties again; the visible elements and the history "
         "are not read, as adding an empty layer cannot change them"),
        (r"^DesktopFilter%s$" % held, "desktop: the filter box, one layer matching, against one pass over the "
         "host's names" + words, (2.0, 10 ** 5), True,
         "" if held else "(under Wine; the floor: every object's display name, alias and type name read from "
         "the host and matched) the table of names matched, then the filtered view put in the tree's place: "
         "two placements of a window, about a millisecond each under Wine"),
        (r"^DesktopFilterOverNameArray%s$" % held, "desktop: the filter box, one layer matching, against the "
         "names matched in one array" + words, None, True,
         "" if held else "(the floor: the names held in one array, as the table holds them) what the window "
         "adds to the match"),
        (r"^DesktopFilterManyShown%s$" % held, "desktop: the filter box, every point of one name matching "
         "(2·10^4 items shown), against one pass over the host's names" + words, None, True,
         "" if held else "inserting and laying out the items shown"),
        (r"^DesktopFilterManyShownOverNameArray%s$" % held, "desktop: the filter box, 2·10^4 items shown, "
         "against the names matched in one array" + words, None, True, ""),
    ]

# Why the visible-elements query's cost per object grows with the size: a
# cache simulation of one query at each size, the figures of which are kept
# here since the run itself cannot count cache misses on this machine.
QUERY_GROWTH = [
    "## Why the visible-elements query's cost per object grows", "",
    "The query's cost per object grows with the workspace, and its floor's with it: the walk of the element "
    "manager's map outgrows the caches; the query's own array does not cause it. A cache simulation of one "
    "query at each size (`valgrind --tool=callgrind --cache-sim=yes --LL=33554432,16,64 "
    "--collect-atstart=no --toggle-collect='CGeo2dBaseMsgObj::QueryVisibleElements*'` on "
    "`geo2d_visible_elements_benchmark --benchmark_filter=BM_VisibleElementsQuery/N/`, the last-level "
    "cache as large as this machine's 32 MB) counts the same work per element at every size, 57 to 63 "
    "instructions and 3.5 first-level read misses, while the last-level read misses per element go from "
    "none at 10^3 and 10^4 to 0.97 at 10^5 and 3.4 at 10^6: two for each node of the map (its links, and "
    "on the next cache line the element's pointer), one for the element and a fifth of one for its "
    "layer, all scattered over the heap. The array the query fills and copies out takes 0.18 last-level write misses per element at "
    "10^6. The step from 10^3 to 10^4 is the second-level cache (1 MB a processor here), which the "
    "simulation does not model.", ""]

# What the Windows build's reopening under Wine was measured against: the
# SQLite options tried, the processors, and what holds it back. One-off
# measurements made by hand, kept here since the run does not repeat them.
WINDOWS_REOPENING = [
    "## The Windows build's reopening under Wine", "",
    "Measured on one workspace file of 10^5 objects on this machine (15 processors), with the node store "
    "as it was on 2027-01-03 (its rows read on three threads and checked on up to four more): the host core "
    "reopening the file inside `geo2d-reopen-timer`, the Windows build's under Wine 8.0, the Linux build's "
    "beside it; each figure is the median of 9 openings, a range where runs differed.", "",
    "| the Windows build's SQLite | under Wine | ratio to the Linux build (63–70 ms), from the middles |",
    "|---|---|---|",
    "| SQLite's defaults: each page read by ReadFile with its offset in an OVERLAPPED | 811–838 ms | 12.4 |",
    "| `SQLITE_WIN32_NO_OVERLAPPED`: each page read at the handle's position | 247–270 ms | 3.9 |",
    "| that, and SQLite's own heap (`SQLITE_WIN32_MALLOC`, `SQLITE_WIN32_HEAP_CREATE`): as built | "
    "220–240 ms | 3.5 |",
    "| that, and a page cache of 16 MB (`SQLITE_DEFAULT_CACHE_SIZE=-16384`) | 234–241 ms | 3.6 |",
    "| that, and no memory statistics (`SQLITE_DEFAULT_MEMSTATUS=0`) | 213–231 ms | 3.3 |",
    "| memory-mapped reading (`SQLITE_DEFAULT_MMAP_SIZE` of 1 GB), without and with "
    "`SQLITE_WIN32_NO_OVERLAPPED` | 807–861 ms, 252 ms | 12.5, 3.8 |", "",
    "Memory-mapped reading changes nothing: the store's read-only peeks read through a file layer of their "
    "own, which maps nothing. With the build's SQLite, on the first 1, 2, 4 and 8 processors only "
    "(`taskset`), the Windows build reopens in 688, 216, 230 and 224 ms and the Linux build in 600, 165, "
    "87 and 79 ms: 1.15, 1.31, 2.6 and 2.8 times. The Windows build gains nothing past two processors.", "",
    "What holds it back is Wine's heap, which serves one thread at a time. Under Wine 8.0, 2·10^6 "
    "allocations of 40-byte strings take 0.33 s on one thread, and 0.76, 1.46 and 2.56 s spread over 2, 4 "
    "and 7 threads; asking for the low-fragmentation heap (HeapSetInformation) is accepted and changes "
    "nothing. The Linux build held to one arena of the C library's allocator (`MALLOC_ARENA_MAX=1`), so "
    "that every thread waits for one lock as under Wine, reopens in 169 ms instead of 65 ms (108 ms with "
    "two arenas). A profile of the Windows build's openings (`perf`) has 47% of its samples in the "
    "kernel, waking and switching threads on futexes and handing out fresh pages, 12% in Wine's ntdll "
    "and 4.5% in its msvcrt. SQLite's own reads are no longer the cost: about 32,800 reads and 31,000 "
    "seeks of the file per opening, each a plain system call (on Linux a seek before a 4 KiB read from "
    "the page cache adds 120 ns to its 420 ns). How far the ratio on all processors falls is therefore a "
    "matter of how many of the store's threads allocate at once, not of SQLite's file layer.", ""]

TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def is_benchmark_binary(path):
    """An executable file that links Google Benchmark (its ELF names the library)."""
    if not (os.path.isfile(path) and os.access(path, os.X_OK)) or path.endswith((".so", ".py", ".sh")):
        return False
    with open(path, "rb") as f:
        head = f.read(4)
        if head != b"\x7fELF":
            return False
        return b"libbenchmark.so" in f.read()


def find_binaries(build):
    found = []
    for folder, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        found += [os.path.join(folder, f) for f in files if is_benchmark_binary(os.path.join(folder, f))]
    return sorted(found)


def run_binary(binary, out_dir, repetitions, extra):
    out = os.path.join(out_dir, os.path.basename(binary) + ".json")
    command = [binary, "--benchmark_out=" + out, "--benchmark_out_format=json",
               "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"] + extra
    print("running", " ".join(command), flush=True)
    subprocess.run(command, check=True, stdout=sys.stderr)
    return out


def parse_rows(paths):
    """(operation, objects) -> dict of median figures, plus the context of the run."""
    samples, context = {}, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        # A binary none of whose benchmarks the filter matched writes nothing.
        if not text.strip():
            continue
        data = json.loads(text)
        context = data.get("context", context)
        for entry in data.get("benchmarks", []):
            if entry.get("error_occurred"):
                continue
            if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
                continue
            parts = entry.get("run_name", entry["name"]).split("/")
            operation = re.sub(r"^BM_", "", parts[0])
            numbers = [int(p) for p in parts[1:] if p.isdigit()]
            objects = int(entry.get("objects", numbers[0] if numbers else 0))
            seconds = entry["real_time"] * TIME_UNITS[entry.get("time_unit", "ns")]
            figures = {"seconds": seconds}
            for key in ("floor_seconds", "ratio", "bytes_per_object", "floor_bytes_per_object"):
                if key in entry:
                    figures[key] = entry[key]
            # Further times a benchmark reports of its parts (check_seconds...)
            # go into the row's note.
            for key, value in entry.items():
                if key.endswith("_seconds") and key != "floor_seconds" and isinstance(value, (int, float)):
                    figures["part:" + key[:-len("_seconds")]] = value
            samples.setdefault((operation, objects, path), []).append(figures)
    rows = {}
    for (operation, objects, _), runs in samples.items():
        rows[(operation, objects)] = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
    return rows, context


# A deep tree against as many siblings: the same operation on a chain of
# layers, its floor the same operation on layers side by side.
DEEP_GOAL = (3.0, 0)


def deep_base(operation):
    """The operation a deep-tree row measures on a chain, or None for other rows."""
    match = re.match(r"^(.+?)Deep(Chain)?$", operation)
    return match.group(1) if match else None


def describe(operation):
    """(label, (goal, from size) or None, per_object, note) of an operation."""
    base = deep_base(operation)
    if base:
        return describe(base)[0] + ", a deep tree against as many siblings", DEEP_GOAL, True, ""
    for pattern, label, goal, per_object, note in DESKTOP_OPERATIONS + OPERATIONS:
        if re.search(pattern, operation, re.IGNORECASE):
            return label, goal, per_object, note
    return operation, None, True, ""


def order_key(operation):
    base = deep_base(operation) or operation
    for index, (pattern, *_rest) in enumerate(DESKTOP_OPERATIONS):
        if re.search(pattern, base, re.IGNORECASE):
            return (len(OPERATIONS) + index, operation)
    for index, (pattern, *_rest) in enumerate(OPERATIONS):
        if re.search(pattern, base, re.IGNORECASE):
            return (index, operation)
    return (len(OPERATIONS) + len(DESKTOP_OPERATIONS), operation)


def size_text(objects):
    if objects > 0 and 10 ** round(len(str(objects)) - 1) == objects:
        return "10^%d" % (len(str(objects)) - 1)
    return "{:,}".format(objects)


def time_text(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, unit)
    return "%.3g ns" % (seconds / 1e-9)


def is_memory(figures):
    return "bytes_per_object" in figures


def slug(operation):
    return re.sub(r"[^a-z0-9]+", "-", operation.lower()).strip("-")


def plot_figures(operation, points):
    """(unit, cost, floor) of the points of an operation, in the plot's unit."""
    _, _, per_object, _ = describe(operation)
    if is_memory(points[0][1]):
        return ("bytes per object", [f["bytes_per_object"] for _, f in points],
                [f["floor_bytes_per_object"] for _, f in points])
    if per_object:
        cost = [f["seconds"] / objects for objects, f in points]
        floor = [f["floor_seconds"] / objects for objects, f in points]
        what = "per object"
    else:
        cost = [f["seconds"] for _, f in points]
        floor = [f["floor_seconds"] for _, f in points]
        what = "per object added"
    # The unit in which the largest figure is at least one.
    unit, scale = next((u, k) for u, k in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 0.0))
                       if max(cost + floor) >= k)
    scale = scale or 1e-9
    return ("%s %s" % (unit, what), [c / scale for c in cost], [f / scale for f in floor])


def decade_span(values):
    """The whole decades around values, so that a log axis labels at least two."""
    low = math.floor(math.log10(min(values)))
    high = max(math.ceil(math.log10(max(values))), low + 1)
    return 10.0 ** low, 10.0 ** high


def label_each_decade(axis):
    from matplotlib.ticker import LogFormatterSciNotation, LogLocator, NullFormatter
    axis.set_major_locator(LogLocator(base=10, subs=(1.0,), numticks=100))
    axis.set_major_formatter(LogFormatterSciNotation(base=10))
    axis.set_minor_locator(LogLocator(base=10, subs=tuple(range(2, 10)), numticks=100))
    axis.set_minor_formatter(NullFormatter())


def draw_against_size(ax, xs, cost, floor, goal):
    ax.loglog(xs, cost, "o-", label="operation")
    ax.loglog(xs, floor, "s--", label="floor")
    values = cost + floor
    if goal:
        ratio, smallest = goal
        pairs = [(x, ratio * f) for x, f in zip(xs, floor) if x >= smallest]
        if pairs:
            # Marked at each size, so that a goal set for one size shows too.
            ax.loglog([x for x, _ in pairs], [y for _, y in pairs], "x:", color="grey",
                      label="goal (%.1f× floor)" % ratio)
            values += [y for _, y in pairs]
    ax.set_xlim(*decade_span(xs))
    ax.set_ylim(*decade_span(values))
    label_each_decade(ax.xaxis)
    label_each_decade(ax.yaxis)
    ax.set_xlabel("objects in the workspace")
    ax.grid(True, which="both", alpha=0.3)


def draw_bars(ax, objects, cost, floor, goal, unit):
    """One size only: the operation and its floor as bars, the goal as a line."""
    bars = ax.bar(["operation", "floor"], [cost, floor], color=["C0", "C1"], width=0.5)
    ax.bar_label(bars, labels=["%.3g" % cost, "%.3g" % floor])
    if goal and objects >= goal[1]:
        ax.axhline(goal[0] * floor, color="grey", linestyle=":", label="goal (%.1f× floor)" % goal[0])
    ax.set_ylim(0, 1.15 * max(cost, floor, goal[0] * floor if goal else 0))
    ax.set_xlabel("at %s objects in the workspace" % size_text(objects))
    ax.grid(True, axis="y", alpha=0.3)


def plot(operation, points, docs):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    label, goal, _, _ = describe(operation)
    unit, cost, floor = plot_figures(operation, points)
    fig, ax = plt.subplots(figsize=(6, 4), dpi=100)
    if len(points) == 1:
        draw_bars(ax, points[0][0], cost[0], floor[0], goal, unit)
    else:
        draw_against_size(ax, [objects for objects, _ in points], cost, floor, goal)
    ax.set_ylabel(unit)
    # The plots' font may lack Chinese glyphs: a quoted command name gives
    # way to its English gloss.
    title = re.sub(r'"[^"]*[^\x00-\x7f][^"]*" \(([^)]*)\)', r"\1", label)
    ax.set_title("\n".join(textwrap.wrap("%s (%s)" % (title, unit), 50)))
    if ax.get_legend_handles_labels()[0]:
        ax.legend()
    fig.tight_layout()
    name = "perf-%s.png" % slug(operation)
    fig.savefig(os.path.join(docs, name))
    plt.close(fig)
    return name


def bytes_text(count):
    for unit, scale in (("GB", 1e9), ("MB", 1e6), ("kB", 1e3)):
        if count >= scale:
            return "%.3g %s" % (count / scale, unit)
    return "%.0f B" % count


def cost_texts(objects, f, per_object):
    """(total, per object, floor total, floor per object) of a row."""
    if is_memory(f):
        return (bytes_text(f["bytes_per_object"] * objects), "%.0f B" % f["bytes_per_object"],
                bytes_text(f["floor_bytes_per_object"] * objects), "%.0f B" % f["floor_bytes_per_object"])
    if not per_object:
        # An operation on one object: its time is the cost of that object.
        return (time_text(f["seconds"]), time_text(f["seconds"]),
                time_text(f["floor_seconds"]), time_text(f["floor_seconds"]))
    return (time_text(f["seconds"]), time_text(f["seconds"] / objects),
            time_text(f["floor_seconds"]), time_text(f["floor_seconds"] / objects))


def table(rows):
    lines = ["| operation | size | total | per object | floor total | floor per object | ratio | goal "
             "| what dominates |",
             "|---|---|---|---|---|---|---|---|---|"]
    previous = None
    for (operation, objects), f in rows:
        label, goal, per_object, note = describe(operation)
        # What dominates is said once per operation, on its first row.
        if operation == previous:
            note = ""
        previous = operation
        verdict = ""
        if goal and objects >= goal[1]:
            verdict = "≤ %.1f: %s" % (goal[0], "met" if f["ratio"] <= goal[0] else "**not met**")
        parts = ["%s %s" % (k[len("part:"):].replace("_", " "), time_text(v)) for k, v in sorted(f.items())
                 if k.startswith("part:")]
        if parts:
            note = (note + "; " if note else "") + "also measured: " + ", ".join(parts)
        cells = (label, size_text(objects)) + cost_texts(objects, f, per_object) + (
            "%.2f" % f["ratio"], verdict, note)
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def write_page(rows, context, docs, command):
    floored = sorted(((k, f) for k, f in rows.items() if "ratio" in f), key=lambda r: (order_key(r[0][0]), r[0][1]))
    others = sorted(((k, f) for k, f in rows.items() if "ratio" not in f), key=lambda r: r[0])
    operations = []
    for (operation, _), _ in floored:
        if operation not in operations:
            operations.append(operation)
    lines = ["# Performance", "",
             "Every workspace operation measured beside its floor, the bare work it cannot avoid on the same "
             "schema, pragmas and rows, in the same run. \"N objects\" is N/10 layers with 9 point elements each. "
             "Times are medians of the repetitions: the total is one operation on the whole workspace, and per "
             "object is that total over the workspace's objects (adding one object costs its whole time). "
             "Memory is the heap the host takes for the whole workspace, in total and per object. Each "
             "benchmark's source says what its floor is. The goal is the ratio asked for, at the sizes it is "
             "asked for (below them fixed costs dominate). The plots show the cost per object against the "
             "size on log axes; an operation measured at one size only is drawn as a bar beside its floor.", "",
             "Regenerate this page and its plots with `%s` (it builds nothing: build the plain preset first, "
             "and the windows preset for the Windows build's rows)." % command,
             "", "Run of %s on %s (%s CPUs, load average %s)." % (
                 context.get("date", datetime.datetime.now().isoformat(timespec="minutes")),
                 context.get("host_name", platform.node()), context.get("num_cpus", os.cpu_count()),
                 ", ".join("%.1f" % x for x in context.get("load_avg", [])) or "unknown"), ""]
    lines += table(floored)
    lines += ["", "## Cost per object against size", ""]
    for operation in operations:
        points = [(objects, f) for (op, objects), f in floored if op == operation]
        name = plot(operation, points, docs)
        lines += ["![%s](%s)" % (describe(operation)[0], name), ""]
    if any(operation == "VisibleElementsQuery" for operation in operations):
        lines += QUERY_GROWTH
    if any(operation.startswith("ReopenWindowsUnderWine") for operation in operations):
        lines += WINDOWS_REOPENING
    if others:
        lines += ["## Other benchmarks (no floor)", "", "| benchmark | size | time |", "|---|---|---|"]
        lines += ["| %s | %s | %s |" % (op, objects, time_text(f["seconds"])) for (op, objects), f in others]
        lines.append("")
    with open(os.path.join(docs, "performance.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print("wrote", os.path.join(docs, "performance.md"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", help="build folder whose benchmark binaries are run")
    parser.add_argument("--json", nargs="*", default=[], help="JSON outputs to read instead of (or besides) running")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--filter", default="", help="passed on as --benchmark_filter")
    parser.add_argument("--docs", default=os.path.join(ROOT, "docs"))
    args = parser.parse_args()
    if not args.build and not args.json:
        parser.error("give a build folder or --json files")
    paths = list(args.json)
    if args.build:
        out_dir = os.path.join(args.build, "perf-report")
        os.makedirs(out_dir, exist_ok=True)
        extra = ["--benchmark_filter=" + args.filter] if args.filter else []
        for binary in find_binaries(args.build):
            paths.append(run_binary(binary, out_dir, args.repetitions, extra))
    rows, context = parse_rows(paths)
    os.makedirs(args.docs, exist_ok=True)
    write_page(rows, context, args.docs, "python3 tools/perf_report.py build/plain")


if __name__ == "__main__":
    main()
