// Undo and redo on a real host: the example module, an SQLite workspace in a
// scratch folder, and the session running the commands as the shell does.
// Seeded random command sequences (adds at every depth, renames, show and
// hide, deletes of layers and elements, delete-all) check that every undo
// gives back exactly the workspace and tree of that point (nodes, values,
// aliases, order, ids, visibility), every redo the one after it, with new
// commands, restarts and multi-step moves mixed in. Then the refusals:
// a workspace changed behind the history, a type whose module is gone, a
// store failure halfway; and the history's bounds.
#include "UndoHistory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>

#include "Session.h"
#include "TreePrinter.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::shell {

using namespace geo2d::host;
namespace {

using nodestore::HistoryRow;
using nodestore::kWorkspaceStore;

class UndoWorkspace : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open(bool withModule = true) {
        host = std::make_unique<WorkspaceHost>();
        HostOptions options;
        options.workspacePath = dir.File("w.geo2d");
        if (withModule) options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        ASSERT_TRUE(host->Open(options, &error)) << error;
    }
    void Restart(bool withModule = true) {
        host.reset();
        Open(withModule);
    }

    // Runs a script in a quiet session; its status (0, 2 when it stopped).
    int Run(std::string script) {
        if (script.empty()) return 0;
        // A file of the scratch folder: Windows has no stream on memory.
        const std::string path = dir.File("script.txt");
        std::FILE* file = std::fopen(path.c_str(), "w+b");
        if (!file) return -1;
        std::fwrite(script.data(), 1, script.size(), file);
        std::rewind(file);
        ScriptSource source(file, "test");
        SessionOptions options;
        options.quiet = true;
        options.history = bounds;
        int status = Session(*host, source, options).Run();
        std::fclose(file);
        return status;
    }

    // The tree as the shell draws it, then every node of the store.
    std::string Snapshot() {
        return DrawTree(host->Root(), host->Index()) + nodestore::testing::DumpStore(kWorkspaceStore);
    }
    std::vector<HistoryRow> Rows() {
        std::vector<HistoryRow> rows;
        std::string error;
        EXPECT_TRUE(UndoHistory(*host, bounds).Rows(&rows, &error)) << error;
        return rows;
    }
    size_t Undoable() {
        size_t count = 0;
        for (const HistoryRow& row : Rows()) count += row.undone ? 0 : 1;
        return count;
    }

    nodestore::testing::ScratchDir dir;
    nodestore::HistoryBounds bounds;
    std::unique_ptr<WorkspaceHost> host;
};

// Random commands that the current tree admits, as script lines.
class CommandMaker {
public:
    explicit CommandMaker(unsigned seed) : m_random(seed) {}

    std::string Next(VESK::Container* root, const ObjectIndex& index) {
        std::vector<VESK::Container*> layers;
        std::vector<VESK::Element*> elements;
        Collect(root, &layers, &elements);
        const int pick = Below(100);
        if (pick < 3) return u8"pick / 删除所有数据层\nyes\n";
        if (pick < 8) return Below(2) ? u8"pick / 隐藏所有数据层\n" : u8"pick / 显示所有数据层\n";
        if (layers.empty() || pick < 22) return u8"pick / 创建数据层\nclick " + Row(3) + "\ntype " + Name() + "\nok\n";
        VESK::Container* layer = layers[static_cast<size_t>(Below(static_cast<int>(layers.size())))];
        const std::string id = "#" + std::to_string(index.IdOf(layer));
        const std::string type = TypeNameOf(layer);
        if (pick < 40 && type == "矢量图层") return u8"pick " + id + u8" 添加图层\nclick " + Row(3) + "\ntype " + Name() + "\nok\n";
        if (pick < 58 && type == "矢量图层") return u8"pick " + id + u8" 添加节点\nclick " + Row(3) + "\ntype " + Name() + "\nok\n";
        if (pick < 58 && type == "注记图层") return u8"pick " + id + u8" 添加节点\nclick 1\ntype " + Name() + "\nok\n";
        VESK::PluginBase* object = layer;
        bool isElement = !elements.empty() && Below(2);
        if (isElement) object = elements[static_cast<size_t>(Below(static_cast<int>(elements.size())))];
        const std::string target = u8"pick #" + std::to_string(index.IdOf(object));
        if (pick < 70) return target + u8" 重命名\nclear\ntype " + Name() + "\nok\n";
        if (pick < 85) return target + (Below(2) ? u8" 打开\n" : u8" 关闭\n");
        return target + (isElement ? u8" 删除节点\nyes\n" : u8" 删除图层\nyes\n");
    }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

private:
    static void Collect(VESK::Container* parent, std::vector<VESK::Container*>* layers, std::vector<VESK::Element*>* elements) {
        for (size_t i = 0; i < parent->getChildCount(); ++i) {
            layers->push_back(parent->getChild(i));
            Collect(parent->getChild(i), layers, elements);
        }
        for (size_t i = 0; i < parent->getElementCount(); ++i) elements->push_back(parent->getElement(i));
    }
    std::string Row(int rows) { return std::to_string(1 + Below(rows)); }
    // Few names, so that siblings share them (and their nodes get "#2").
    std::string Name() {
        static const char* const names[] = {"Roads", "Rivers", u8"道路", "a/b", "Roads"};
        return names[Below(5)];
    }

    std::mt19937 m_random;
};

// The model: the snapshots of the workspace in history order, and where the
// cursor stands among them.
struct Expected {
    std::vector<std::string> states;
    size_t cursor = 0;
    // Commands kept from before the first state.
    size_t base = 0;
};

class RandomSequences : public UndoWorkspace, public ::testing::WithParamInterface<unsigned> {
protected:
    // A new command: recorded (the redo tail dropped) exactly when it
    // changed the workspace.
    void NewCommand(CommandMaker& maker, Expected& expected) {
        const size_t before = Rows().size() - (expected.states.size() - 1 - expected.cursor);
        const std::string script = maker.Next(host->Root(), host->Index());
        ASSERT_EQ(Run(script), 0) << script;
        const std::string now = Snapshot();
        if (now == expected.states[expected.cursor]) {
            EXPECT_EQ(Undoable(), expected.base + expected.cursor) << script;
            return;
        }
        expected.states.resize(++expected.cursor);
        expected.states.push_back(now);
        EXPECT_EQ(Rows().size(), before + 1) << script;
        EXPECT_EQ(Undoable(), Rows().size()) << "a new command drops the redo tail";
        expected.cursor = expected.states.size() - 1;
    }
    void Move(const char* verb, size_t count, Expected& expected) {
        ASSERT_EQ(Run(std::string(verb) + " " + std::to_string(count) + "\n"), 0) << verb << " " << count;
        expected.cursor = std::string(verb) == "undo" ? expected.cursor - count : expected.cursor + count;
        ASSERT_EQ(Snapshot(), expected.states[expected.cursor]) << verb << " " << count << " to " << expected.cursor;
    }
};

TEST_P(RandomSequences, UndoingEverythingGivesBackTheStartAndRedoingTheEnd) {
    CommandMaker maker(GetParam());
    // What these build is the starting workspace, with some history of its own.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Run(maker.Next(host->Root(), host->Index())), 0);
    Expected expected{{Snapshot()}, 0, Undoable()};
    for (int i = 0; i < 40; ++i) NewCommand(maker, expected);
    const size_t steps = expected.cursor;
    for (size_t i = 0; i < steps; ++i) Move("undo", 1, expected);
    EXPECT_EQ(Undoable(), expected.base);
    Restart();
    EXPECT_EQ(Snapshot(), expected.states[0]);
    for (size_t i = 0; i < steps; ++i) Move("redo", 1, expected);
    Restart();
    EXPECT_EQ(Snapshot(), expected.states.back());
    Move("undo", steps, expected);
    Move("redo", steps, expected);
}

TEST_P(RandomSequences, InterleavedWithNewCommandsAndRestarts) {
    CommandMaker maker(GetParam() * 7919u);
    Expected expected{{Snapshot()}, 0, 0};
    for (int step = 0; step < 80; ++step) {
        const int what = maker.Below(10);
        const size_t redoable = expected.states.size() - 1 - expected.cursor;
        if (what < 3 && expected.cursor > 0) {
            Move("undo", 1 + static_cast<size_t>(maker.Below(static_cast<int>(std::min<size_t>(expected.cursor, 3)))), expected);
        } else if (what < 5 && redoable > 0) {
            Move("redo", 1 + static_cast<size_t>(maker.Below(static_cast<int>(std::min<size_t>(redoable, 3)))), expected);
        } else if (what < 6) {
            Restart();
            ASSERT_EQ(Snapshot(), expected.states[expected.cursor]) << "after a restart at step " << step;
        } else {
            NewCommand(maker, expected);
        }
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSequences, ::testing::Values(1u, 2u, 3u, 4u, 5u));

std::string CreateLayer(const std::string& name) { return u8"pick / 创建数据层\nclick 1\ntype " + name + "\nok\n"; }

TEST_F(UndoWorkspace, ABroughtBackLayerTakesItsPlaceIdsAndValues) {
    ASSERT_EQ(Run(CreateLayer("A") + CreateLayer("B") + CreateLayer("C") + u8"pick #2 添加节点\nclick 1\ntype p\nok\n" +
                  u8"pick #2 关联数据\npick #2 关闭\n"),
              0);
    const std::string before = Snapshot();
    VESK::Container* a = host->Root()->getChild(0);
    VESK::Container* c = host->Root()->getChild(2);
    ASSERT_EQ(Run(u8"pick #2 删除图层\nyes\n"), 0);
    ASSERT_EQ(Run("undo\n"), 0);
    EXPECT_EQ(Snapshot(), before);
    // Only the subtree that came back was built; its siblings are the same objects.
    EXPECT_EQ(host->Root()->getChild(0), a);
    EXPECT_EQ(host->Root()->getChild(2), c);

    // Undoing a creation takes the object out through the host, announced
    // to the workspace's observers as a deletion is.
    struct Removals : VESK::TreeObserver {
        int count = 0;
        void onChildRemoving(VESK::Container*, VESK::Container*) override { ++count; }
        void onElementDetaching(VESK::Container*, VESK::Element*) override { ++count; }
    } removals;
    VESK::Workspace::getSingletonPtr()->addTreeObserver(&removals);
    // Back past the hiding, the module's value, the point p and layer C.
    ASSERT_EQ(Run("undo 4\n"), 0);
    VESK::Workspace::getSingletonPtr()->removeTreeObserver(&removals);
    EXPECT_EQ(removals.count, 2);
    ASSERT_EQ(Run("redo 4\n"), 0);
    EXPECT_EQ(Snapshot(), before);
    // Box-drawing texts stay out of the assertion macros, which keep their
    // arguments as narrow CP936 text.
    const std::string inPlace =
        u8"├─ #2 B  [矢量图层] hidden\n│  └─ • #4 p  [点] visible (under a hidden layer)\n└─ #3 C";
    EXPECT_NE(before.find(inPlace), std::string::npos) << before;
    // A command that changed nothing is not kept.
    const size_t kept = Rows().size();
    ASSERT_EQ(Run(u8"pick #1 打开\n"), 0);
    EXPECT_EQ(Rows().size(), kept);
}

TEST_F(UndoWorkspace, AWorkspaceChangedByAnotherProgramIsRefused) {
    ASSERT_EQ(Run(CreateLayer("A") + u8"pick #1 重命名\nclear\ntype Alias\nok\n"), 0);
    host.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("w.geo2d").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE node SET alias = x'6f74686572' WHERE alias = x'416c696173'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Open();
    const std::string changed = Snapshot();
    const std::vector<HistoryRow> rows = Rows();
    EXPECT_EQ(Run("undo\n"), 2);
    EXPECT_EQ(Snapshot(), changed);
    EXPECT_EQ(Rows().size(), rows.size());
    EXPECT_EQ(Undoable(), 2u);
}

TEST_F(UndoWorkspace, ALayerOfAModuleNoLongerLoadedIsNotBroughtBack) {
    ASSERT_EQ(Run(CreateLayer("A") + u8"pick / 删除所有数据层\nyes\n"), 0);
    Restart(false);
    const std::string without = Snapshot();
    EXPECT_EQ(Run("undo\n"), 2);
    EXPECT_EQ(Snapshot(), without);
    EXPECT_EQ(Undoable(), 2u);
    Restart(true);
    ASSERT_EQ(Run("undo\n"), 0);
    const std::string back = u8"└─ #1 A  [矢量图层] visible\n";
    EXPECT_NE(Snapshot().find(back), std::string::npos);
}

TEST_F(UndoWorkspace, AStoreFailureHalfwayLeavesEverythingAsItWas) {
    ASSERT_EQ(Run(CreateLayer("A") + CreateLayer("B") + u8"pick #1 关闭\n"), 0);
    const std::string before = Snapshot();
    // Undoing the second step would delete A's node: the store refuses.
    sqlite3* db = dynamic_cast<nodestore::SqliteNodeStore*>(nodestore::FindStore(kWorkspaceStore))->Connection();
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TEMP TRIGGER refuse BEFORE DELETE ON node WHEN old.alias = x'42'"
                           " BEGIN SELECT json('out of space'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Run("undo 2\n"), 2);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Undoable(), 3u);
    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(Run("undo 2\n"), 0);
    EXPECT_EQ(Undoable(), 1u);
}

TEST_F(UndoWorkspace, TheHistoryKeepsToItsBoundsWithoutTouchingTheTree) {
    bounds.commands = 3;
    for (const char* name : {"A", "B", "C", "D", "E"}) ASSERT_EQ(Run(CreateLayer(name)), 0);
    const std::string tree = Snapshot();
    std::vector<HistoryRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.front().number, 3);
    EXPECT_EQ(Snapshot(), tree);
    EXPECT_EQ(Run("undo 4\n"), 2);
    ASSERT_EQ(Run("undo 3\n"), 0);
    const std::string last = u8"└─ #2 B  [矢量图层] visible\n";
    EXPECT_NE(Snapshot().find(last), std::string::npos) << Snapshot();
}

}  // namespace
}  // namespace geo2d::shell
