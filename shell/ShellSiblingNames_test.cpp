// The names the shell gives the nodes of siblings of one name, as a person
// makes them: the first free of name, name#2, name#3... after deletions,
// after an undo and in a shell started again on the same file, read from the
// workspace file as another program reads it.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

std::string CreateLayer(const std::string& name) { return u8"pick / 创建数据层\nclick 1\ntype " + name + "\nok\n"; }

std::string AddNode(const std::string& layer, const std::string& name) {
    return u8"pick " + layer + u8" 添加节点\nclick 1\ntype " + name + "\nok\n";
}

// The names and aliases of the sub-nodes of the node that parentIs picks
// (an SQL condition on p), in their order, as "name=alias".
std::vector<std::string> SubNodesOf(const std::string& file, const std::string& parentIs) {
    std::vector<std::string> found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"cannot open"};
    const std::string sql =
        "SELECT CAST(n.name AS TEXT), CAST(n.alias AS TEXT) FROM node n JOIN node p ON n.parent = p.id WHERE " +
        parentIs + " ORDER BY n.ord";
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) found.push_back(sqlite3_errmsg(db));
    while (q != nullptr && sqlite3_step(q) == SQLITE_ROW)
        found.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))) + "=" +
                        reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    sqlite3_finalize(q);
    sqlite3_close(db);
    return found;
}

// The layer root's node is the top node's only sub-node.
constexpr char kUnderTheRoot[] = "p.parent = 1";

TEST(ShellSiblingNames, LayersOfOneNameTakeTheFirstFreeNumberAfterDeletionsUndoAndReopening) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    // #1 L, #2 L#2, #3 L#3; L#2 deleted and taken again, then L#4; both
    // given back by undo, and L#2 taken once more.
    const std::string script = CreateLayer("L") + CreateLayer("L") + CreateLayer("L") + u8"pick #2 删除图层\nyes\n" +
                               CreateLayer("L") + CreateLayer("L") + "undo\nundo\n" + CreateLayer("L");
    ShellResult run = RunShell({"--workspace", file, "--quiet"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SubNodesOf(file, kUnderTheRoot), std::vector<std::string>({"L=L", "L#3=L", "L#2=L"}));

    run = RunShell({"--workspace", file, "--quiet"}, CreateLayer("L") + CreateLayer("L#5") + CreateLayer("L"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SubNodesOf(file, kUnderTheRoot),
              std::vector<std::string>({"L=L", "L#3=L", "L#2=L", "L#4=L", "L#5=L#5", "L#6=L"}));
}

TEST(ShellSiblingNames, ElementsOfOneNameTakeTheFirstFreeNumberAfterADeletion) {
    TempDir dir;
    const std::string file = dir.Path("w.geo2d");
    // #1 A, its elements #2 p, #3 p#2, #4 p#3; p#2 deleted and taken again.
    const std::string script = CreateLayer("A") + AddNode("#1", "p") + AddNode("#1", "p") + AddNode("#1", "p") +
                               u8"pick #3 删除节点\nyes\n" + AddNode("#1", "p") + AddNode("#1", "p");
    const ShellResult run = RunShell({"--workspace", file, "--quiet"}, script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SubNodesOf(file, "p.name = CAST('A' AS BLOB)"), std::vector<std::string>({"p=p", "p#3=p", "p#2=p", "p#4=p"}));
}

}  // namespace
}  // namespace geo2d::shell::testing
