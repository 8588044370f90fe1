// Moving objects through the host core, on a real host with the example
// module, in a workspace file and in memory: the moved object is built again
// under its new parent with everything below it and its short id, its node's
// path and URL follow, what a person sees follows the layers above it, undo
// and redo take the move back and forth from the change it recorded, a
// reopened workspace has it where it was put, and each refusal names its
// reason and changes neither the store nor the history. Texts are CP936.
#include "ObjectMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "NodeBinder.h"
#include "TreeFacts.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"

namespace geo2d::host {
namespace {

// Stands in for a module's factory of one type: it makes what the module's
// makes, and throws once when armed, as a module's factory may.
class FactoryThrowingOnce : public VESK::ElementFactory {
public:
    explicit FactoryThrowingOnce(VESK::ElementFactory& real)
        : ElementFactory(real.getType(), real.getGuid(), real.getText()), m_real(real) {
        setContainerFunction(real.getContainerFunction());
    }
    VESK::Element* createInstance(const std::string& name) override {
        if (armed) {
            armed = false;
            throw std::runtime_error("the factory ran out of data");
        }
        return m_real.createInstance(name);
    }
    void destroyInstance(VESK::Element* element) override { m_real.destroyInstance(element); }
    bool armed = false;

private:
    VESK::ElementFactory& m_real;
};

class Moves : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Open(); }
    void Open() {
        mover.reset();
        runner.reset();
        undo.reset();
        host.reset();
        host = std::make_unique<WorkspaceHost>();
        HostOptions options;
        options.workspacePath = folder.File("w.geo2d");
        options.inMemory = !GetParam();
        options.modules = {GEO2D_EXAMPLES_MODULE};
        std::string error;
        ASSERT_TRUE(host->Open(options, &error)) << error;
        undo = std::make_unique<UndoHistory>(*host, nodestore::HistoryBounds());
        runner = std::make_unique<CommandRunner>(*host, *undo);
        mover = std::make_unique<ObjectMover>(*host, *undo, *runner);
    }
    VESK::PluginBase* At(const std::string& word) {
        std::string error;
        VESK::PluginBase* object = host->Index().Resolve(host->Root(), word, &error);
        EXPECT_TRUE(object) << word << ": " << error;
        return object;
    }
    std::string PathOf(const std::string& word) {
        CString path;
        CPxNode* node = BoundNodeOf(At(word));
        return node && node->GetPxPath(path) > 0 ? path.str() : "(none)";
    }
    std::string UrlOf(const std::string& word) {
        CString url;
        CPxNode* node = BoundNodeOf(At(word));
        return node && node->GetURL(url) > 0 ? url.str() : "(none)";
    }
    void Pick(const std::string& word, const std::string& caption) {
        ASSERT_EQ(runner->Pick(At(word), caption, {}).kind, CommandResult::Kind::Done) << caption;
    }
    void AddLayer(const std::string& parent, int row, const std::string& name) {
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(row).Type(name).Ok();
        Pick(parent, parent == "/" ? "创建数据层" : "添加图层");
    }
    void AddNode(const std::string& layer, int row, const std::string& name) {
        answerer.ExpectDialog(IDD_ADDELEMENT_DIALOG).ClickRow(row).Type(name).Ok();
        Pick(layer, "添加节点");
    }
    // #1 Roads holding #2 Bridge (point) and #3 Local holding #4 Lane
    // (line); #5 Water (hidden) holding #6 Pier; #7 Names (annotation).
    void MakeTree() {
        AddLayer("/", 0, "Roads");
        AddNode("#1", 0, "Bridge");
        AddLayer("#1", 0, "Local");
        AddNode("#3", 1, "Lane");
        AddLayer("/", 0, "Water");
        AddNode("#5", 0, "Pier");
        AddLayer("/", 2, "Names");
        Pick("#5", "关闭");
    }
    // Each object of the tree under its parent, as "#id /path" lines.
    std::string Tree() {
        std::string out;
        std::vector<VESK::PluginBase*> pending = ChildrenOf(host->Root());
        for (size_t i = 0; i < pending.size(); ++i) {
            out += ShortLabel(pending[i], host->Index()) + "\n";
            std::vector<VESK::PluginBase*> below = ChildrenOf(pending[i]);
            pending.insert(pending.begin() + static_cast<long>(i) + 1, below.begin(), below.end());
        }
        return out;
    }
    CommandResult Move(const std::string& object, const std::string& parent, long position = -1) {
        return mover->Move(At(object), At(parent), position);
    }

    test_system::ScratchDir folder;
    mfc::ScriptedModalAnswerer answerer;
    // Before the host: objects it made are given back through it when the
    // host gives the tree back.
    std::unique_ptr<FactoryThrowingOnce> standIn;
    std::unique_ptr<WorkspaceHost> host;
    std::unique_ptr<UndoHistory> undo;
    std::unique_ptr<CommandRunner> runner;
    std::unique_ptr<ObjectMover> mover;
};

TEST_P(Moves, TheMovedSubtreeIsBuiltAgainUnderItsNewParentWithItsIds) {
    MakeTree();
    VESK::PluginBase* local = At("#3");
    VESK::PluginBase* lane = At("#4");
    const std::string laneUrl = UrlOf("#4");
    CommandResult moved = Move("#3", "#5", 0);
    ASSERT_EQ(moved.kind, CommandResult::Kind::Done) << moved.message;
    EXPECT_EQ(Tree(), "#1 /Roads\n#2 /Roads/Bridge\n#5 /Water\n#3 /Water/Local\n#4 /Water/Local/Lane\n#6 /Water/Pier\n"
                      "#7 /Names\n");
    EXPECT_EQ(PathOf("#4"), "/二维图层/Water/Local/Lane");
    EXPECT_EQ(UrlOf("#4"), "rpk://_PxWorkSpace/二维图层/Water/Local/Lane");
    EXPECT_NE(UrlOf("#4"), laneUrl);
    // The old objects left through the host; new ones came from the factories.
    EXPECT_TRUE(moved.changes.WasRemoved(local) && moved.changes.WasRemoved(lane));
    ASSERT_EQ(moved.changes.added.size(), 2u);
    EXPECT_EQ(moved.changes.added[0], At("#3"));
    // Under a hidden layer the line is no longer seen; Pier, moved out, is.
    auto* bridge = dynamic_cast<VESK::Element*>(At("#2"));
    EXPECT_EQ(QueryVisibleElements(), std::vector<VESK::Element*>{bridge});
    ASSERT_EQ(Move("#6", "#1", 0).kind, CommandResult::Kind::Done);
    std::vector<VESK::Element*> seen = QueryVisibleElements();
    std::sort(seen.begin(), seen.end());
    std::vector<VESK::Element*> expected = {bridge, dynamic_cast<VESK::Element*>(At("#6"))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    Open();
    if (!GetParam()) return;
    EXPECT_EQ(Tree(), "#1 /Roads\n#6 /Roads/Pier\n#2 /Roads/Bridge\n#5 /Water\n#3 /Water/Local\n#4 /Water/Local/Lane\n"
                      "#7 /Names\n");
}

TEST_P(Moves, ReorderingAmongSiblingsKeepsTheObjects) {
    MakeTree();
    VESK::PluginBase* roads = At("#1");
    CommandResult moved = Move("#7", "/", 0);
    ASSERT_EQ(moved.kind, CommandResult::Kind::Done) << moved.message;
    EXPECT_EQ(At("#1"), roads);
    EXPECT_EQ(Tree(), "#7 /Names\n#1 /Roads\n#3 /Roads/Local\n#4 /Roads/Local/Lane\n#2 /Roads/Bridge\n#5 /Water\n"
                      "#6 /Water/Pier\n");
    ASSERT_EQ(Move("#7", "/", 1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Tree(), "#1 /Roads\n#3 /Roads/Local\n#4 /Roads/Local/Lane\n#2 /Roads/Bridge\n#7 /Names\n#5 /Water\n"
                      "#6 /Water/Pier\n");
}

TEST_P(Moves, RefusalsSayWhyAndChangeNothing) {
    MakeTree();
    struct Case {
        const char* object;
        const char* parent;
        const char* says;
    };
    const Case cases[] = {
        {"/", "#5", "the root cannot be moved"},
        {"#1", "#1", "#1 /Roads cannot be moved into itself"},
        {"#1", "#3", "#3 /Roads/Local lies inside #1 /Roads"},
        {"#3", "#2", "#2 /Roads/Bridge is an element"},
        {"#2", "#7", "#7 /Names (注记图层) does not take elements of the type 点"},
        {"#3", "#7", "#7 /Names (注记图层) does not take layers of the type 矢量图层"},
    };
    const std::string tree = Tree();
    std::vector<nodestore::HistoryRow> before, after;
    std::string error;
    if (GetParam()) {
        ASSERT_TRUE(undo->Rows(&before, &error)) << error;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " to " + c.parent);
        CommandResult refused = Move(c.object, c.parent);
        EXPECT_EQ(refused.kind, CommandResult::Kind::Refused);
        EXPECT_NE(refused.message.find(c.says), std::string::npos) << refused.message;
        EXPECT_EQ(Tree(), tree);
    }
    EXPECT_EQ(mover->Move(nullptr, At("/"), 0).kind, CommandResult::Kind::Refused);
    if (!GetParam()) return;
    ASSERT_TRUE(undo->Rows(&after, &error)) << error;
    EXPECT_EQ(after.size(), before.size());
}

INSTANTIATE_TEST_SUITE_P(Workspaces, Moves, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

class FileMoves : public Moves {};

// Undo takes a move back from the change it recorded, as any command: the
// tree is built again where the node went back to, with the same ids.
TEST_P(FileMoves, UndoAndRedoFollowTheRecordedChange) {
    MakeTree();
    const std::string made = Tree();
    ASSERT_EQ(Move("#3", "/", 0).kind, CommandResult::Kind::Done);
    ASSERT_EQ(Move("#2", "#5").kind, CommandResult::Kind::Done);
    const std::string moved = Tree();
    EXPECT_EQ(PathOf("#4"), "/二维图层/Local/Lane");
    CommandResult undone = runner->Undo(2);
    ASSERT_EQ(undone.kind, CommandResult::Kind::Done) << undone.message;
    ASSERT_EQ(undone.steps.size(), 2u);
    EXPECT_EQ(undone.steps[0].label, "move #2 /Roads/Bridge to #5 /Water, last");
    EXPECT_EQ(undone.steps[1].label, "move #3 /Roads/Local to #0 /, place 1");
    EXPECT_EQ(Tree(), made);
    EXPECT_EQ(PathOf("#4"), "/二维图层/Roads/Local/Lane");
    ASSERT_EQ(runner->Redo(2).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Tree(), moved);
    Open();
    EXPECT_EQ(Tree(), moved);
    ASSERT_EQ(runner->Undo(1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(PathOf("#2"), "/二维图层/Roads/Bridge");
}

// The move is committed before the tree follows it: an exception out of a
// factory then is caught, the tree built again from the store, and the
// move kept, to be undone as any other.
TEST_P(FileMoves, AFactoryThrowingWhileTheMovedObjectIsBuiltLeavesTheMoveKept) {
    MakeTree();
    VESK::ElementCreator* creator = VESK::ElementCreator::getSingletonPtr();
    VESK::ElementFactory* real = creator->getFactory(At("#2")->getGUID());
    ASSERT_NE(real, nullptr);
    standIn = std::make_unique<FactoryThrowingOnce>(*real);
    creator->registerFactory(standIn.get());
    standIn->armed = true;
    const CommandResult moved = Move("#2", "#5");
    creator->registerFactory(real);
    EXPECT_EQ(moved.kind, CommandResult::Kind::Failed);
    EXPECT_NE(moved.message.find("moving #2 /Roads/Bridge failed: "), std::string::npos) << moved.message;
    EXPECT_NE(moved.message.find("the factory ran out of data"), std::string::npos) << moved.message;
    EXPECT_TRUE(moved.treeRebuilt);
    EXPECT_EQ(PathOf("#2"), "/二维图层/Water/Bridge");
    ASSERT_EQ(runner->Undo(1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(PathOf("#2"), "/二维图层/Roads/Bridge");
}

INSTANTIATE_TEST_SUITE_P(Workspaces, FileMoves, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "File"; });

}  // namespace
}  // namespace geo2d::host
