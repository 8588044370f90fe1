// Moving objects from the shell, as a person types it: `move` puts an
// object with its subtree under another layer or at another place among its
// siblings, its paths follow, undo and redo take it back and forth, a shell
// started again on the file finds it where it was put, and every refusal
// says why and leaves the workspace file as it was.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

std::string CreateLayer(const std::string& parent, int row, const std::string& name) {
    return u8"pick " + parent + (parent == "/" ? u8" 创建数据层" : u8" 添加图层") + "\nclick " + std::to_string(row) +
           "\ntype " + name + "\nok\n";
}

std::string AddNode(const std::string& layer, int row, const std::string& name) {
    return u8"pick " + layer + u8" 添加节点\nclick " + std::to_string(row) + "\ntype " + name + "\nok\n";
}

// #1 Roads (vector) holding #2 Bridge (a point) and #3 Local (a vector
// layer) holding #4 Lane (a line); #5 Water (vector) holding #6 Bridge;
// #7 Names (annotation); #8 Photo (raster).
std::string MakeTree() {
    return CreateLayer("/", 1, "Roads") + AddNode("/Roads", 1, "Bridge") + CreateLayer("/Roads", 1, "Local") +
           AddNode("/Roads/Local", 2, "Lane") + CreateLayer("/", 1, "Water") + AddNode("/Water", 1, "Bridge") +
           CreateLayer("/", 3, "Names") + CreateLayer("/", 2, "Photo");
}

ShellResult Shell(const std::string& file, const std::string& script) {
    return RunShell({"--workspace", file, "--quiet"}, script);
}

// Every node's path below the root's node, in tree order, as the file keeps it.
std::vector<std::string> NodePaths(const std::string& file) {
    std::vector<std::string> paths;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"cannot open"};
    const char* sql =
        "WITH RECURSIVE t(id, path, sort) AS (SELECT id, '', '' FROM node WHERE parent = 1"
        " UNION ALL SELECT n.id, t.path || '/' || CAST(n.name AS TEXT), t.sort || printf('%08d', n.ord)"
        " FROM node n JOIN t ON n.parent = t.id) SELECT path FROM t WHERE path <> '' ORDER BY sort";
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) paths.push_back(sqlite3_errmsg(db));
    while (q && sqlite3_step(q) == SQLITE_ROW) paths.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return paths;
}

using Paths = std::vector<std::string>;
const Paths kMade = {"/Roads", "/Roads/Bridge", "/Roads/Local", "/Roads/Local/Lane", "/Water", "/Water/Bridge",
                     "/Names", "/Photo"};

TEST(ShellMove, MovesFollowUndoRedoAndReopening) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    ShellResult run = Shell(file, MakeTree());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(NodePaths(file), kMade);

    // Roads with all below it into Water, first among its layers; Water's
    // Bridge into Roads, first among its elements, under a name of its own.
    run = Shell(file, "move /Roads /Water 1\nmove #6 #1 1\nstore #4\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const Paths moved = {"/Water", "/Water/Roads", "/Water/Roads/Bridge#2", "/Water/Roads/Bridge",
                         "/Water/Roads/Local", "/Water/Roads/Local/Lane", "/Names", "/Photo"};
    EXPECT_EQ(NodePaths(file), moved);
    EXPECT_NE(run.out.find(u8"\"rpk://_PxWorkSpace/二维图层/Water/Roads/Local/Lane\""), std::string::npos) << run.out;

    // The tree reads the same from the file, with the same ids, and undo
    // takes the moves back one at a time (the nodes take their old keys
    // again), redo brings them back.
    run = Shell(file, "tree\nundo\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(u8"├─ #5 Water"), std::string::npos) << run.out;
    EXPECT_LT(run.out.find(u8"#6 Bridge"), run.out.find(u8"#2 Bridge")) << run.out;
    EXPECT_EQ(NodePaths(file), Paths({"/Water", "/Water/Bridge", "/Water/Roads", "/Water/Roads/Bridge",
                                      "/Water/Roads/Local", "/Water/Roads/Local/Lane", "/Names", "/Photo"}));
    run = Shell(file, "undo\ntree\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NodePaths(file), kMade);
    EXPECT_NE(run.out.find(u8"├─ #1 Roads"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(u8"├─ #5 Water"), std::string::npos) << run.out;
    run = Shell(file, "redo 2\nstore #4\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(NodePaths(file), moved);
    EXPECT_NE(run.out.find(u8"/Water/Roads/Local/Lane\""), std::string::npos) << run.out;
}

TEST(ShellMove, ReordersAmongSiblingsCountingItsOwnKind) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    ASSERT_EQ(Shell(file, MakeTree() + AddNode("/Roads", 2, "Kerb")).status, 0);
    struct Case {
        const char* line;
        Paths roads;
    };
    const Case cases[] = {
        {"move #9 #1 1", {"/Roads/Kerb", "/Roads/Bridge", "/Roads/Local"}},
        {"move #9 #1", {"/Roads/Bridge", "/Roads/Local", "/Roads/Kerb"}},
        {"move #3 #1 1", {"/Roads/Bridge", "/Roads/Kerb", "/Roads/Local"}},
        {"move #9 #1 9", {"/Roads/Bridge", "/Roads/Local", "/Roads/Kerb"}},
        {"move #2 #1 2", {"/Roads/Local", "/Roads/Kerb", "/Roads/Bridge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ShellResult run = Shell(file, std::string(c.line) + "\ntree\n");
        ASSERT_EQ(run.status, 0) << run.err;
        Paths roads;
        for (const std::string& path : NodePaths(file))
            if (path.rfind("/Roads/", 0) == 0 && path.find('/', 7) == std::string::npos) roads.push_back(path);
        EXPECT_EQ(roads, c.roads);
    }
}

TEST(ShellMove, RefusalsSayWhyAndChangeNothing) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    ASSERT_EQ(Shell(file, MakeTree()).status, 0);
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"move / #5", "the root cannot be moved"},
        {"move #1 #1", "#1 /Roads cannot be moved into itself"},
        {"move #1 #3", "#3 /Roads/Local lies inside #1 /Roads"},
        {"move #1 #2", "#2 /Roads/Bridge is an element"},
        {"move #2 #7", u8"#7 /Names (注记图层) does not take elements of the type 点"},
        {"move #5 #8", u8"#8 /Photo (栅格图层) does not take layers of the type 矢量图层"},
        {"move #5 /Nowhere", "no object at /Nowhere"},
        {"move #5 / 0", "move takes: OBJECT NEWPARENT [POSITION]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ShellResult run = Shell(file, std::string(c.line) + "\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(NodePaths(file), kMade);
    }
    ShellResult run = Shell(file, "history\n");
    EXPECT_EQ(run.out.find("move"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace geo2d::shell::testing
