// The shell end to end: the real binary, the real library and example
// module, scripts on standard input, and the workspace file in between.
// Scripts and expected texts are UTF-8 (u8 literals): what a person types
// and reads. The same on Windows, where a killed shell is terminated and
// the deep chain runs on the stack the program was linked with.
#include <gtest/gtest.h>

#include <sqlite3.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <chrono>
#include <thread>

#include "platform/testing/SmallStackThread.h"
#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

#ifdef _WIN32
const char* const kModuleSuffix = ".dll";
#else
const char* const kModuleSuffix = ".so";
#endif

// Rows of the add-layer dialog: every type of the family, in GUID order.
// 1 矢量图层 (vector), 2 栅格图层 (raster), 3 注记图层 (annotation).
std::string AddLayer(const std::string& object, int row, const std::string& name) {
    return u8"pick " + object + u8" 添加图层\nclick " + std::to_string(row) + "\ntype " + name + "\nok\n";
}
std::string CreateLayer(int row, const std::string& name) {
    return u8"pick / 创建数据层\nclick " + std::to_string(row) + "\ntype " + name + "\nok\n";
}
// Rows of a vector layer's add-element dialog: 1 点, 2 线, 3 面.
std::string AddElement(const std::string& layer, int row, const std::string& name) {
    return u8"pick " + layer + u8" 添加节点\nclick " + std::to_string(row) + "\ntype " + name + "\nok\n";
}

class ShellTest : public ::testing::Test {
protected:
    std::vector<std::string> Args(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--workspace", dir.Path("w.geo2d")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Runs a script that must succeed.
    ShellResult Run(const std::string& script, std::vector<std::string> more = {}) {
        ShellResult result = RunShell(Args(more), script);
        EXPECT_EQ(result.status, 0) << result.err << "\n" << result.out;
        EXPECT_EQ(result.err, "");
        return result;
    }
    // What a reopened workspace shows: the tree and every node asked for.
    std::string Snapshot(const std::vector<std::string>& objects = {}) {
        std::string script = "tree\nvisible\nstore /\n";
        for (const std::string& object : objects) script += "store " + object + "\n";
        return Run(script, {"--quiet"}).out;
    }

    TempDir dir;
};

TEST_F(ShellTest, BuildsATreeFromTheMenusAndReopensItUnchanged) {
    ShellResult built = Run(CreateLayer(1, "Roads") + CreateLayer(2, "Sat") + AddLayer("/Roads", 3, "Labels") +
                            AddElement("/Roads", 1, "p1") + AddElement("/Roads/Labels", 1, "t1") +
                            u8"pick /Sat 关闭\npick /Roads/p1 关闭\n"
                            u8"pick /Roads 重命名\nclear\ntype Main roads\nok\n"
                            u8"pick /Roads 关联数据\ntree\n");
    // Each command says what it did, after it was committed.
    EXPECT_NE(built.out.find(u8"done: 创建数据层 on #0 /; added #1 /Roads\n"), std::string::npos) << built.out;
    EXPECT_NE(built.out.find(u8"done: 添加节点 on #1 /Roads; added #4 /Roads/p1\n"), std::string::npos);
    EXPECT_NE(built.out.find(u8"done: 重命名 on #1 /Roads; alias now \"Main roads\"\n"), std::string::npos);
    // The dialogs were drawn from their templates.
    EXPECT_NE(built.out.find(u8"添加容器"), std::string::npos);
    EXPECT_NE(built.out.find(u8"请输入容器名称："), std::string::npos);
    EXPECT_NE(built.out.find(u8"类型名称"), std::string::npos);
    EXPECT_NE(built.out.find(u8"1 矢量图层"), std::string::npos);
    EXPECT_NE(built.out.find(u8"请选择元素类型："), std::string::npos);

    const std::string tree = u8"#0 二维图层  [二维图层根结点] visible\n"
                             u8"├─ #1 Roads  [矢量图层] visible  alias \"Main roads\"\n"
                             u8"│  ├─ #3 Labels  [注记图层] visible\n"
                             u8"│  │  └─ • #5 t1  [注记] visible\n"
                             u8"│  └─ • #4 p1  [点] hidden\n"
                             u8"└─ #2 Sat  [栅格图层] hidden\n";
    EXPECT_NE(built.out.find(tree), std::string::npos) << built.out;

    const std::vector<std::string> objects = {"/Roads", "/Roads/Labels/t1", "/Roads/p1", "/Sat"};
    std::string first = Snapshot(objects);
    EXPECT_EQ(first.find(tree), 0u) << first;
    EXPECT_NE(first.find(u8"visible elements: 1\n  #5 /Roads/Labels/t1  [注记]\n"), std::string::npos) << first;
    // The library's state words, the module's own value and the host's record.
    EXPECT_NE(first.find(u8"value  \"STATE\" = \"unvisible\""), std::string::npos);
    EXPECT_NE(first.find(u8"value  \"DataSource\" = \"vector:Roads\""), std::string::npos);
    EXPECT_NE(first.find(u8"value  \"host:type\" = \"{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}\""), std::string::npos);
    EXPECT_NE(first.find(u8"value  \"host:object\" = \"Roads1\""), std::string::npos) << first;
    EXPECT_NE(first.find(u8"path   \"/二维图层/Roads/Labels/t1\""), std::string::npos);
    EXPECT_EQ(Snapshot(objects), first);
}

// The example module's own hooks, reached from the menus (by caption and by
// number): what they keep in the node survives a reopening, and "删除关联"
// takes it away again.
TEST_F(ShellTest, TheModuleHooksKeepTheirValuesInTheNode) {
    Run(CreateLayer(1, "Roads") + AddElement("/Roads", 1, "p") + u8"pick /Roads 关联数据\npick /Roads/p 3\n");
    const std::string source = u8"value  \"DataSource\" = \"vector:Roads\"";
    const std::string geometry = u8"value  \"Geometry\" = \"POINT (0 0)\"";
    std::string kept = Snapshot({"/Roads", "/Roads/p"});
    EXPECT_NE(kept.find(source), std::string::npos) << kept;
    EXPECT_NE(kept.find(geometry), std::string::npos) << kept;

    Run(u8"pick /Roads 删除关联\npick #2 4\n");
    std::string dropped = Snapshot({"/Roads", "/Roads/p"});
    EXPECT_EQ(dropped.find("DataSource"), std::string::npos) << dropped;
    EXPECT_EQ(dropped.find("Geometry"), std::string::npos) << dropped;
    // The layer and the point themselves stay.
    const std::string tree = u8"└─ #1 Roads  [矢量图层] visible\n   └─ • #2 p  [点] visible\n";
    EXPECT_NE(dropped.find(tree), std::string::npos);
}

TEST_F(ShellTest, TheAddDialogsRefuseWhatTheyMust) {
    ShellResult result = Run(CreateLayer(1, "Roads") + CreateLayer(2, "Sat") +
                             u8"pick / 创建数据层\n"
                             u8"ok\nok\n"                      // no type chosen
                             u8"click 1\nok\nok\n"             // no name typed
                             u8"key down\nclick none\ntype X\nok\nok\n"  // the empty area dropped the choice
                             u8"key up\nok\nok\n"              // the keyboard chooses nothing
                             u8"click 2\nclear\ntype \"   \"\nok\n"   // blanks are a name
                             u8"pick /Roads 添加节点\nok\nok\nclick 2\nok\nok\ntype e\nok\n"
                             u8"pick /Sat 添加节点\nok\nok\ncancel\n"  // a raster layer admits nothing
                             u8"tree\n");
    EXPECT_EQ(Count(result.out, u8"请选择容器类型!"), 3u) << result.out;
    EXPECT_EQ(Count(result.out, u8"请输入容器名称!"), 1u);
    EXPECT_EQ(Count(result.out, u8"请选择元素类型!"), 2u);
    EXPECT_EQ(Count(result.out, u8"请输入元素名称!"), 1u);
    EXPECT_EQ(Count(result.out, u8"┌─ 提示! "), 7u);
    EXPECT_NE(result.out.find(u8"(no rows)"), std::string::npos);
    EXPECT_NE(result.out.find(u8"done: 添加节点 on #2 /Sat; nothing changed"), std::string::npos);
    EXPECT_NE(result.out.find(u8"└─ #3      [栅格图层] visible\n"), std::string::npos) << result.out;
    // Expected texts with characters outside code page 936 stay out of the
    // assertion macros, which keep their arguments as narrow CP936 text.
    const std::string element = u8"│  └─ • #4 e  [线] visible\n";
    EXPECT_NE(result.out.find(element), std::string::npos);
}

TEST_F(ShellTest, DeletingAllDataLayersAsksFirst) {
    Run(CreateLayer(1, "Roads") + AddLayer("/Roads", 1, "Bridges") + AddElement("/Roads", 1, "p") +
        CreateLayer(3, "Notes"));
    const std::string before = Snapshot();

    ShellResult no = Run(u8"pick / 删除所有数据层\nno\n");
    EXPECT_NE(no.out.find(u8"(?) 确实要删除吗？"), std::string::npos) << no.out;
    EXPECT_NE(no.out.find(u8"[ 是(Y) ]  [ 否(N) ]"), std::string::npos);
    EXPECT_NE(no.out.find(u8"nothing changed"), std::string::npos);
    EXPECT_EQ(Snapshot(), before);

    ShellResult yes = Run(u8"pick / 删除所有数据层\nyes\n");
    EXPECT_NE(yes.out.find(u8"removed 4 objects"), std::string::npos) << yes.out;
    std::string after = Snapshot();
    EXPECT_EQ(after.find(u8"#0 二维图层  [二维图层根结点] visible\nvisible elements: 0\n"), 0u) << after;
    EXPECT_NE(after.find(u8"sub-nodes 0"), std::string::npos);
}

TEST_F(ShellTest, TheVisibleQueryAnswersThroughTheKernel) {
    ShellResult result = Run(CreateLayer(1, "Roads") + AddElement("/Roads", 1, "a") + AddElement("/Roads", 2, "b") +
                             AddElement("/Roads", 3, "c") + u8"visible\npick /Roads/b 关闭\nvisible\n"
                             u8"pick /Roads/b 打开\npick /Roads/a 关闭\npick /Roads/c 关闭\nvisible\n");
    EXPECT_NE(result.out.find(u8"visible elements: 3\n  #2 /Roads/a  [点]\n  #3 /Roads/b  [线]\n  #4 /Roads/c  [面]\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(u8"visible elements: 2\n  #2 /Roads/a  [点]\n  #4 /Roads/c  [面]\n"), std::string::npos);
    EXPECT_NE(result.out.find(u8"visible elements: 1\n  #3 /Roads/b  [线]\n"), std::string::npos);
}

// A hidden layer hides what lies below it from the query without touching
// the elements' own states: the tree, the store and a reopening keep those,
// and showing the layer again brings back only what was shown itself.
TEST_F(ShellTest, AHiddenLayerHidesItsElementsAndKeepsTheirOwnStates) {
    Run(CreateLayer(1, "Transport") + AddLayer("/Transport", 1, "Rail") + AddElement("/Transport", 1, "a") +
        AddElement("/Transport", 2, "b") + AddElement("/Transport/Rail", 1, "r") + CreateLayer(1, "Other") +
        AddElement("/Other", 1, "c") + u8"pick /Transport/b 关闭\npick /Transport 关闭\n");
    const std::string hidden = Snapshot({"/Transport/a", "/Transport/b"});
    EXPECT_NE(hidden.find(u8"visible elements: 1\n  #7 /Other/c  [点]\n"), std::string::npos) << hidden;
    const std::string tree = u8"├─ #1 Transport  [矢量图层] hidden\n"
                             u8"│  ├─ #2 Rail  [矢量图层] hidden (under a hidden layer)\n"
                             u8"│  │  └─ • #5 r  [点] visible (under a hidden layer)\n"
                             u8"│  ├─ • #3 a  [点] visible (under a hidden layer)\n"
                             u8"│  └─ • #4 b  [线] hidden (under a hidden layer)\n"
                             u8"└─ #6 Other  [矢量图层] visible\n"
                             u8"   └─ • #7 c  [点] visible\n";
    EXPECT_NE(hidden.find(tree), std::string::npos) << hidden;
    const size_t a = hidden.find(u8"node of #3 /Transport/a:"), b = hidden.find(u8"node of #4 /Transport/b:");
    ASSERT_NE(a, std::string::npos) << hidden;
    ASSERT_NE(b, std::string::npos) << hidden;
    const std::string nodeA = hidden.substr(a, b - a), nodeB = hidden.substr(b);
    EXPECT_NE(nodeA.find(u8"\"host:visible\" = \"1\""), std::string::npos) << nodeA;
    EXPECT_EQ(nodeA.find(u8"\"STATE\""), std::string::npos) << nodeA;
    EXPECT_NE(nodeB.find(u8"\"STATE\" = \"unvisible\""), std::string::npos) << nodeB;
    EXPECT_NE(nodeB.find(u8"\"host:visible\" = \"0\""), std::string::npos) << nodeB;
    const std::string shown = Run(u8"pick /Transport 打开\nvisible\n", {"--quiet"}).out;
    EXPECT_NE(shown.find(u8"visible elements: 3\n  #3 /Transport/a  [点]\n  #7 /Other/c  [点]\n"
                         u8"  #5 /Transport/Rail/r  [点]\n"),
              std::string::npos)
        << shown;
}

TEST_F(ShellTest, NamesAreKeptAsDataAndReachNoOtherNode) {
    // Quotes, SQL, '%', '/' and "../" are names like any other: stored
    // exactly, each in a node of its own ('/' cannot be part of a node name,
    // so the node is named with '_' and the alias keeps the name).
    Run(CreateLayer(1, u8"\"O'Brien \\\"x\\\"; DROP TABLE nodes; --\"") + CreateLayer(1, "a/b") +
        CreateLayer(1, "../..") + CreateLayer(1, "%s%n") + AddElement(u8"/a\\/b", 1, "../p"));
    std::string shown = Snapshot({"/a\\/b", "/a\\/b/..\\/p", "/..\\/.."});
    EXPECT_NE(shown.find(u8"├─ #1 O'Brien \"x\"; DROP TABLE nodes; --  [矢量图层] visible\n"), std::string::npos) << shown;
    const std::string slashed = u8"├─ #2 a/b  [矢量图层] visible\n│  └─ • #5 ../p  [点] visible\n";
    EXPECT_NE(shown.find(slashed), std::string::npos);
    EXPECT_NE(shown.find(u8"├─ #3 ../..  [矢量图层] visible\n"), std::string::npos);
    EXPECT_NE(shown.find(u8"└─ #4 %s%n  [矢量图层] visible\n"), std::string::npos);
    EXPECT_NE(shown.find(u8"path   \"/二维图层/a_b\"\n  url    \"rpk://_PxWorkSpace/二维图层/a_b\"\n  alias  \"a/b\"\n"),
              std::string::npos);
    EXPECT_NE(shown.find(u8"path   \"/二维图层/a_b/.._p\""), std::string::npos);
    EXPECT_NE(shown.find(u8"path   \"/二维图层/.._..\""), std::string::npos);
    EXPECT_NE(shown.find(u8"sub-nodes 4"), std::string::npos);
}

// Every bad line stops the script at its number with its reason, exit
// status 2, and leaves the workspace as it was.
TEST_F(ShellTest, BadInputStopsTheScriptAndChangesNothing) {
    Run(CreateLayer(1, "Roads") + AddElement("/Roads", 1, "p"));
    const std::string before = Snapshot({"/Roads", "/Roads/p"});
    struct Case {
        std::string script;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {u8"tree\nmenu /Nope\n", 2, u8"no object at /Nope"},
        {u8"pick #42 打开\n", 1, u8"no object has the id #42"},
        {u8"pick /Roads 添加\n", 1, u8"the menu of #1 /Roads has no item \"添加\""},
        {u8"pick /Roads 分隔符1\n", 1, u8"has no item \"分隔符1\""},
        {u8"pick /Roads 99\n", 1, u8"has no item \"99\""},
        {u8"frobnicate\n", 1, u8"unknown command \"frobnicate\""},
        {u8"ok\n", 1, u8"no dialog or message box is open"},
        {u8"yes\n", 1, u8"no dialog or message box is open"},
        {u8"click 1\n", 1, u8"no dialog or message box is open"},
        {u8"pick / 创建数据层\nyes\n", 2, u8"a dialog is open"},
        {u8"pick / 创建数据层\ntree\n", 2, u8"a dialog is open"},
        {u8"pick / 创建数据层\nclick 9\n", 2, u8"cannot do that"},
        {u8"pick / 创建数据层\nclick 1\ntype Ro😀ads\nok\n", 3, u8"\"😀\" (U+1F600) cannot be written in code page 936"},
        {u8"pick / 创建数据层\nclick 1\ntype \"Roads\nok\n", 3, u8"not closed"},
        {u8"pick / 创建数据层\nclick 1\ntype Roads2\n", 3, u8"the script ended while the dialog \"添加容器\" is open"},
        {u8"pick /Roads 删除图层\nok\n", 2, u8"the message box \"提示\" offers yes, no, not ok"},
        {u8"pick /Roads/p 删除节点\ncancel\n", 2, u8"a message box is open"},
        {u8"pick /Roads 重命名\nclear\ntype 😀\nok\n", 3, u8"cannot be written in code page 936"},
        {u8"menu /Roads/😀\n", 1, u8"U+1F600"},
        {u8"pick / 创建数据层\nclick 1\ntype Ro" + std::string(1, '\0') + "ads\nok\n", 3, u8"NUL byte"},
    };
    for (const Case& c : cases) {
        ShellResult result = RunShell(Args(), c.script);
        EXPECT_EQ(result.status, 2) << c.script;
        std::string where = "standard input:" + std::to_string(c.line) + ": error: ";
        EXPECT_NE(result.err.find(where), std::string::npos) << c.script << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << "\n" << result.err;
        EXPECT_EQ(result.out.find("done:"), std::string::npos) << c.script;
        EXPECT_EQ(Snapshot({"/Roads", "/Roads/p"}), before) << c.script;
    }
}

// Objects whose type no loaded module provides stay in the file untouched
// and come back once the module is there again.
TEST_F(ShellTest, ObjectsOfAMissingModuleAreKeptNotLost) {
    Run(CreateLayer(1, "Roads") + AddElement("/Roads", 1, "p") + CreateLayer(2, "Sat"));
    const std::string before = Snapshot({"/Roads/p"});
    ShellResult without = RunShell(Args({"--no-examples", "--quiet"}), "tree\n");
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(without.out, u8"#0 二维图层  [二维图层根结点] visible\n");
    EXPECT_EQ(Count(without.err, "which no loaded module provides; it stays in the workspace"), 2u) << without.err;
    EXPECT_NE(without.err.find(u8"the layer at \"/二维图层/Roads\""), std::string::npos) << without.err;
    EXPECT_NE(without.err.find(u8"with the 1 object below it, until a deletion above it (such as 删除所有数据层) removes it"),
              std::string::npos)
        << without.err;
    EXPECT_EQ(Snapshot({"/Roads/p"}), before);
    // Each type once more, with its count and the module that made its objects.
    const std::string module = std::string("libgeo2d_examples") + kModuleSuffix;
    EXPECT_NE(without.err.find(u8"warning: 2 objects of the type {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} are not shown: "
                               u8"that type came from the module " + module + u8"; load " + module +
                               u8" (--module geo2d_examples) to show them\n"),
              std::string::npos)
        << without.err;
    EXPECT_NE(without.err.find(u8"warning: 1 object of the type {7A2D3B4C-5E6F-4071-9B82-A3C4D5E6F702} is not shown"),
              std::string::npos)
        << without.err;
    // A deletion above them says first that it takes them along; No keeps them.
    const std::string along = u8"warning: this deletion also removes 3 objects not shown (of types no loaded module "
                              u8"provides): 2 of the type {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} (module " + module +
                              u8"), 1 of the type {7A2D3B4C-5E6F-4071-9B82-A3C4D5E6F702} (module " + module + ")\n";
    ShellResult kept = RunShell(Args({"--no-examples"}), u8"pick / 删除所有数据层\nno\n");
    EXPECT_NE(kept.out.find(along), std::string::npos) << kept.out;
    EXPECT_LT(kept.out.find(along), kept.out.find(u8"确实要删除吗？")) << kept.out;
    EXPECT_EQ(Snapshot({"/Roads/p"}), before);
    ShellResult deleted = RunShell(Args({"--no-examples"}), u8"pick / 删除所有数据层\nyes\n");
    EXPECT_LT(deleted.out.find(along), deleted.out.find(u8"确实要删除吗？")) << deleted.out;
    EXPECT_NE(deleted.out.find(u8"done: 删除所有数据层 on #0 /; removed 3 objects not shown (of types no loaded module provides)\n"),
              std::string::npos)
        << deleted.out;
    EXPECT_EQ(Run("tree\n", {"--quiet"}).out, u8"#0 二维图层  [二维图层根结点] visible\n");
}

// A workspace made before hosts kept each type's module, or one whose value
// is gone, names the type alone; a host value the shell does not know
// refuses nothing.
TEST_F(ShellTest, AWorkspaceThatDoesNotNameTheModuleStillOpens) {
    Run(CreateLayer(1, "Roads") + u8"pick /Roads 关闭\n");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.Path("w.geo2d").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DELETE FROM value WHERE CAST(name AS TEXT) LIKE 'host:module:%';"
                           "INSERT INTO value(node, name, value) SELECT node, CAST('host:later' AS BLOB), "
                           "CAST('x' AS BLOB) FROM value WHERE name = CAST('host:kind' AS BLOB);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ShellResult without = RunShell(Args({"--no-examples", "--quiet"}), "tree\n");
    EXPECT_EQ(without.status, 0) << without.err;
    EXPECT_NE(without.err.find(u8"warning: 1 object of the type {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} is not shown: "
                               u8"the workspace does not say which module provided that type\n"),
              std::string::npos)
        << without.err;
    EXPECT_NE(Run("tree\n", {"--quiet"}).out.find(u8"└─ #1 Roads  [矢量图层] hidden\n"), std::string::npos);
}

TEST_F(ShellTest, HelpDocumentsTheGrammar) {
    ShellResult result = RunShell({"--help"}, "");
    EXPECT_EQ(result.status, 0);
    for (const char* word : {"--workspace FILE", "--memory", "--script FILE", "--module NAME", "--no-examples",
                             "--quiet", "--check FILE", "--recover FILE NEW", "pick OBJECT ITEM", "click none", "key up",
                             "type TEXT", "store [OBJECT]", "yes, no or ok", "modules", "types", "exit status 2",
                             "Exit status 1", "read-only", "open in another shell", "written \\/", "code page",
                             "ok | enter", "cancel | esc | close", "undo [N]", "redo [N]", "history", "--undo-limit N",
                             "--undo-bytes N"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST_F(ShellTest, AScriptFileAndAnInMemoryWorkspace) {
    WriteFile(dir.Path("build.txt"), CreateLayer(1, "Roads") + "tree\n");
    ShellResult result = RunShell({"--memory", "--quiet", "--script", dir.Path("build.txt")}, "");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(u8"└─ #1 Roads  [矢量图层] visible\n"), std::string::npos) << result.out;
    ShellResult again = RunShell({"--memory", "--quiet"}, "tree\n");
    EXPECT_EQ(again.out, u8"#0 二维图层  [二维图层根结点] visible\n");
    WriteFile(dir.Path("bad.txt"), "tree\n\nmenu /x\n");
    ShellResult bad = RunShell({"--memory", "--script", dir.Path("bad.txt")}, "");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find(dir.Path("bad.txt") + ":3: error: no object at /x"), std::string::npos) << bad.err;
}

// undo, redo and history: what they print, the workspace file between runs,
// and a shell killed in the middle of an undo.
TEST_F(ShellTest, ADeletionUndoneAndRedoneAcrossRestarts) {
    Run(CreateLayer(1, "Roads") + u8"pick /Roads 添加节点\nclick 1\ntype Bridge\nok\n" + CreateLayer(1, "Sat"));
    const std::string full = Run("tree\n", {"--quiet"}).out;
    ShellResult deleted = Run(u8"pick / 删除所有数据层\nyes\n");
    EXPECT_NE(deleted.out.find(u8"done: 删除所有数据层 on #0 /; removed 3 objects\n"), std::string::npos) << deleted.out;

    ShellResult undone = Run("undo\ntree\n");
    EXPECT_NE(undone.out.find(u8"undone 4: 删除所有数据层 on #0 /; restored 3 objects\n" + full), std::string::npos)
        << undone.out;
    EXPECT_EQ(Run("tree\n", {"--quiet"}).out, full);

    ShellResult history = Run("history\n");
    const std::string expected = u8"history: 4 commands kept (at most 1000)\n"
                                 u8"  1  can undo  创建数据层 on #0 /; added #1 /Roads\n"
                                 u8"  2  can undo  添加节点 on #1 /Roads; added #2 /Roads/Bridge\n"
                                 u8"  3  can undo  创建数据层 on #0 /; added #3 /Sat\n"
                                 u8"  ── here: undo takes back 3, redo brings back 4\n"
                                 u8"  4  can redo  删除所有数据层 on #0 /; removed 3 objects\n";
    EXPECT_EQ(history.out, expected);

    ShellResult redone = Run("redo\n");
    EXPECT_EQ(redone.out, u8"redone 4: 删除所有数据层 on #0 /; removed 3 objects again\n");
    EXPECT_EQ(Run("tree\n", {"--quiet"}).out, u8"#0 二维图层  [二维图层根结点] visible\n");
    // Several commands: a line each, then what they did together, the
    // objects brought back and taken away again within the move left out.
    EXPECT_EQ(Run("undo 4\n").out, u8"undone 4: 删除所有数据层 on #0 /\n"
                                   u8"undone 3: 创建数据层 on #0 /\n"
                                   u8"undone 2: 添加节点 on #1 /Roads\n"
                                   u8"undone 1: 创建数据层 on #0 /\n"
                                   u8"undone 4 commands: nothing changed\n");
    EXPECT_EQ(Run("tree\n", {"--quiet"}).out, u8"#0 二维图层  [二维图层根结点] visible\n");
    // A new command drops what could have been redone.
    Run(CreateLayer(1, "New"));
    ShellResult after = Run("history\n");
    EXPECT_NE(after.out.find(u8"history: 1 command kept"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find(u8"redo brings back nothing"), std::string::npos);
    EXPECT_EQ(Run("undo\nredo\n").out, u8"undone 1: 创建数据层 on #0 /; removed 1 object\n"
                                       u8"redone 1: 创建数据层 on #0 /; added 1 object again\n");
}

// The history's numbers are right-aligned, so that its columns stay put
// from the tenth command on.
TEST_F(ShellTest, TheHistoryAlignsItsNumbers) {
    std::string script;
    for (int i = 1; i <= 10; ++i) script += CreateLayer(1, "L" + std::to_string(i));
    ShellResult history = Run(script + "history\n", {"--quiet"});
    EXPECT_NE(history.out.find(u8"\n   9  can undo  创建数据层 on #0 /; added #9 /L9\n"
                               u8"  10  can undo  创建数据层 on #0 /; added #10 /L10\n"),
              std::string::npos)
        << history.out;
}

TEST_F(ShellTest, RefusalsSayWhyAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string script, message;
    };
    const Case cases[] = {
        {Args(), "undo\n", u8"error: nothing to undo"},
        {Args(), "redo\n", u8"error: nothing to redo"},
        {Args(), "undo 0\n", u8"undo takes: an optional number of commands"},
        {Args(), CreateLayer(1, "A") + "undo 2\n", u8"error: only 1 command can be undone (history lists them)"},
        {Args(), CreateLayer(1, "B") + "undo\nredo 2\n", u8"error: only 1 command can be redone"},
        {{"--memory"}, "history\n", u8"an in-memory workspace keeps no history of its commands"},
        {{"--memory"}, CreateLayer(1, "A") + "undo\n", u8"(undo needs a workspace file)"},
        {Args({"--undo-limit", "0"}), "tree\n", u8"--undo-limit needs a whole number of at least 1"},
        // A value that is an option is a forgotten value, not a file of that name.
        {{"--workspace", "--quiet"}, "tree\n", u8"--workspace needs a value, and --quiet is an option"},
        {Args({"--script", "-h"}), "tree\n", u8"--script needs a value, and -h is an option"},
        {{"--recover", "old.geo2d", "--quiet"}, "", u8"--recover needs a value, and --quiet is an option"},
    };
    for (const Case& c : cases) {
        ShellResult result = RunShell(c.args, c.script);
        EXPECT_EQ(result.status, 2) << c.script;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << "\n" << result.err;
    }
    EXPECT_EQ(Run("history\n").out, u8"history: 2 commands kept (at most 1000)\n"
                                    u8"  1  can undo  创建数据层 on #0 /; added #1 /A\n"
                                    u8"  ── here: undo takes back 1, redo brings back 2\n"
                                    u8"  2  can redo  创建数据层 on #0 /; added #2 /B\n");
    EXPECT_EQ(Run("history\n", {"--undo-limit", "1"}).out.find(u8"history: 2 commands kept (at most 1)"), 0u)
        << "the bound trims at the next recorded command, not at a look";
}

// A command and its record for undo commit together: killed in a burst of
// commands, the reopened workspace keeps one record for each layer it kept.
TEST_F(ShellTest, AKilledShellKeepsARecordForEveryCommandItKept) {
    {
        ShellProcess shell(Args({"--quiet"}));
        for (int i = 0; i < 60; ++i) shell.Send(CreateLayer(1, "L" + std::to_string(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        shell.Kill(kKillAtOnce);
    }
    ShellResult reopened = Run("tree\nhistory\n", {"--quiet"});
    const size_t layers = Count(reopened.out, u8"[矢量图层] visible");
    EXPECT_EQ(Count(reopened.out, "can undo"), std::min<size_t>(layers, 20));
    const std::string kept = layers == 0 ? std::string(u8"history: no commands kept yet\n")
                                         : u8"history: " + std::to_string(layers) +
                                               (layers == 1 ? u8" command kept" : u8" commands kept");
    EXPECT_NE(reopened.out.find(kept), std::string::npos) << reopened.out;
}

// A long history is shown around where undo and redo stand.
TEST_F(ShellTest, HistoryShowsTheCommandsAroundTheCursor) {
    std::string build;
    for (int i = 1; i <= 45; ++i) build += CreateLayer(1, "L" + std::to_string(i));
    Run(build + "undo 3\n", {"--quiet"});
    const std::string shown = Run("history\n").out;
    EXPECT_EQ(shown.find(u8"history: 45 commands kept (at most 1000)\n  … 22 commands before these\n  23  can undo"), 0u)
        << shown;
    EXPECT_NE(shown.find(u8"  42  can undo  创建数据层 on #0 /; added #42 /L42\n"
                         u8"  ── here: undo takes back 42, redo brings back 43\n"
                         u8"  43  can redo  创建数据层 on #0 /; added #43 /L43\n"),
              std::string::npos);
    EXPECT_NE(shown.find(u8"  45  can redo  创建数据层 on #0 /; added #45 /L45\n"), std::string::npos);
    EXPECT_EQ(Count(shown, "can undo"), 20u);
}

// Killed at any moment of an undo, the reopened workspace is the one from
// before it or the one after it, and the history agrees with the tree.
TEST_F(ShellTest, AShellKilledDuringAnUndoLeavesOneOrTheOther) {
    // Large enough that an undo takes a while after the shell has started.
    const int kLayers = 600;
    std::string build;
    for (int i = 0; i < kLayers; ++i) build += CreateLayer(1, "L" + std::to_string(i));
    Run(build + u8"pick / 删除所有数据层\nyes\n", {"--quiet"});
    const std::string empty = u8"#0 二维图层  [二维图层根结点] visible\n";
    for (int delayMs : {0, 10, 20, 30, 45, 60, 90, 150}) {
        {
            ShellProcess shell(Args({"--quiet"}));
            shell.Send("undo");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            shell.Kill(kKillAtOnce);
        }
        ShellResult reopened = Run("tree\nhistory\n", {"--quiet"});
        const bool undone = reopened.out.find(u8"can redo  删除所有数据层") != std::string::npos;
        if (undone) {
            EXPECT_EQ(Count(reopened.out, u8"[矢量图层] visible"), static_cast<size_t>(kLayers));
            Run("redo\n", {"--quiet"});
        } else {
            EXPECT_EQ(reopened.out.find(empty), 0u) << reopened.out;
            EXPECT_NE(reopened.out.find(u8"here: undo takes back " + std::to_string(kLayers + 1)), std::string::npos);
        }
    }
}

// Rows are numbered as typed, from 1; a line that is not UTF-8 is named as
// such, by byte, without its bytes echoed; names keep their control
// characters in the store and show them escaped.
TEST_F(ShellTest, MessagesSayWhatIsWrongInTheUsersTerms) {
    struct Case {
        std::vector<std::string> more;
        std::string script;
        std::string said;
    };
    const Case cases[] = {
        {{}, u8"pick / 创建数据层\nclick 4\n", u8"the list has 3 rows; there is no row 4"},
        {{"--no-examples"}, u8"pick / 创建数据层\nclick 1\n", u8"the list has no rows"},
        {{}, "pick / \xC0\xAF\n", "not valid UTF-8 at byte 8 (0xC0)"},
        {{}, u8"pick / 创建数据层\nclick 1\ntype ab\xE4\xB8\n", "not valid UTF-8 at byte 8 (0xE4)"},
        {{}, "store /\xED\xA0\x80\n", "not valid UTF-8 at byte 8 (0xED): a surrogate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ShellResult result = RunShell(Args(c.more), c.script);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // The malformed bytes themselves are not echoed.
        EXPECT_EQ(result.err.find('\xC0'), std::string::npos);
        EXPECT_EQ(result.err.find('\xED'), std::string::npos);
    }

#if defined(_WIN32)
    // The real edit box takes no control characters typed into it: no name
    // gets them this way, and none reaches the terminal.
    ShellResult typed = Run(CreateLayer(1, "a\x1b[31mb\rc\x07") + "tree\n");
    EXPECT_NE(typed.out.find(u8"└─ #1 a[31mbc  [矢量图层] visible"), std::string::npos) << typed.out;
    for (char control : {'\x1b', '\r', '\x07'}) EXPECT_EQ(typed.out.find(control), std::string::npos);
#else
    ShellResult named = Run(CreateLayer(1, "a\x1b[31mb\rc\x07") + "tree\nstore #1\n");
    const std::string shown = "a\\x1B[31mb\\x0Dc\\x07";
    EXPECT_NE(named.out.find(u8"└─ #1 " + shown + u8"  [矢量图层] visible"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("  alias  \"" + shown + "\"\n"), std::string::npos) << named.out;
    for (char control : {'\x1b', '\r', '\x07'}) EXPECT_EQ(named.out.find(control), std::string::npos);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.Path("w.geo2d").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT alias FROM node WHERE id = 3", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0)),
              "a\x1b[31mb\rc\x07");
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // The new alias in the done line, and the command's label in the history
    // and in what undo says, are shown escaped too.
    ShellResult renamed = Run(u8"pick #1 重命名\nclear\ntype d\x1b]0;t\x07\nok\nhistory\nundo\n");
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_NE(renamed.out.find(u8"alias now \"d\\x1B]0;t\\x07\""), std::string::npos) << renamed.out;
    for (char control : {'\x1b', '\x07'}) EXPECT_EQ(renamed.out.find(control), std::string::npos) << renamed.out;
#endif
}

// A chain of layers built, drawn, hidden, shown, cut in the middle and
// deleted in one session, by a shell whose stack a recursion over the chain
// would overflow.
TEST_F(ShellTest, ADeepChainNeedsNoStackInProportionToItsDepth) {
    constexpr int kDepth = 3000;
    std::string script = CreateLayer(1, "L1");
    for (int i = 2; i <= kDepth; ++i) script += AddLayer("#" + std::to_string(i - 1), 1, "L" + std::to_string(i));
    script += u8"tree\npick / 隐藏所有数据层\npick / 显示所有数据层\npick #1500 删除图层\nyes\ntree\n"
              u8"pick / 删除所有数据层\nyes\ntree\n";
#if defined(_WIN32)
    ShellResult result = RunShell({"--memory", "--quiet"}, script, 600);
#else
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = geo2d::test_system::kSmallStack;
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &small), 0);
    ShellResult result = RunShell({"--memory", "--quiet"}, script, 600);
    setrlimit(RLIMIT_STACK, &saved);
#endif
    ASSERT_EQ(result.status, 0) << result.err;
    // The chain, then its first 1499 layers, then the root alone.
    EXPECT_EQ(Count(result.out, u8"[矢量图层] visible"), 2u * kDepth - 1501);
    const std::string deepest = u8"(depth 3000)" + std::string(1 + 16 * 3, ' ') + u8"└─ #3000 L3000  [矢量图层] visible\n";
    EXPECT_EQ(Count(result.out, deepest), 1u);
    const std::string root = u8"#0 二维图层  [二维图层根结点] visible\n";
    EXPECT_EQ(Count(result.out, root), 3u);
    EXPECT_EQ(result.out.rfind(root), result.out.size() - root.size());
}

}  // namespace
}  // namespace geo2d::shell::testing
