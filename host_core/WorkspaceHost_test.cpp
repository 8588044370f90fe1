// The host brought up on workspace files in process: a damaged one is
// refused whole and let go of, so that the same process can open another;
// reopening tells how far it has come; a tree whose records lie in any
// order in the file is built in its own order while the rows come, and what
// was built is taken down when a later row shows damage; a refused module
// leaves no new workspace file behind.
#include "WorkspaceHost.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "SystemLibrary.h"
#include "WorkspaceRecord.h"
#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/SqliteNodeStore.h"
#include "platform/nodestore/StoreThreads.h"
#include "plugin/Geo2DConstants.h"
#include "platform/testing/ScratchDir.h"

namespace geo2d::host {
namespace {

class HostOnFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    HostOptions Options(const std::string& name) {
        HostOptions options;
        options.workspacePath = m_folder.File(name);
        options.modules = {GEO2D_EXAMPLES_MODULE};
        return options;
    }

    test_system::ScratchDir m_folder;
};

TEST_F(HostOnFile, ARefusedWorkspaceIsLetGoOfAndAnotherOpens) {
    for (int open = 0; open < 2; ++open) {
        WorkspaceHost host;
        std::string error;
        size_t built = 0, ends = 0;
        HostOptions options = Options("a.geo2d");
        options.progress = [&](size_t, size_t done, size_t total) { built = done, ends += done == total; };
        ASSERT_TRUE(host.Open(options, &error)) << error;
        // Reopened, the workspace tells the end of building, with its root.
        EXPECT_EQ(ends, open == 0 ? 0u : 1u);
        EXPECT_EQ(built, 0u);
    }
    // The root's node made its own parent.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_folder.File("a.geo2d").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE node SET parent = id WHERE id = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    {
        WorkspaceHost host;
        std::string error;
        EXPECT_FALSE(host.Open(Options("a.geo2d"), &error));
        EXPECT_NE(error.find("node row 2 (\""), std::string::npos) << error;
        EXPECT_NE(error.find("is its own parent"), std::string::npos) << error;
        EXPECT_FALSE(geo2d::nodestore::IsMounted("_PxWorkSpace"));
    }
    WorkspaceHost host;
    std::string error;
    EXPECT_TRUE(host.Open(Options("b.geo2d"), &error)) << error;
}

// A module refused for its file or at its attach: the host does not open,
// and the workspace it was to make is not there, nor SQLite's side files.
TEST_F(HostOnFile, ARefusedModuleLeavesNoNewWorkspaceFileBehind) {
    std::ifstream in(GEO2D_EXAMPLES_MODULE, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(m_folder.File("cut"), std::ios::binary) << whole.substr(0, 4000);
    const std::string duplicate = std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + system::kModulePrefix +
                                  "geo2d_broken_duplicate_guid" + system::kModuleSuffix;
    for (const std::string& module : {m_folder.File("cut"), duplicate}) {
        SCOPED_TRACE(module);
        HostOptions options = Options("new.geo2d");
        options.modules.push_back(module);
        std::string error;
        {
            WorkspaceHost host;
            EXPECT_FALSE(host.Open(options, &error));
        }
        EXPECT_NE(error.find("is refused"), std::string::npos) << error;
        for (const char* file : {"new.geo2d", "new.geo2d-journal", "new.geo2d-wal", "new.geo2d-shm"})
            EXPECT_FALSE(std::ifstream(m_folder.File(file)).is_open()) << file;
    }
}

using geo2d::nodestore::NodeId;
using geo2d::nodestore::SqliteNodeStore;

// The example module's vector layer and point element.
const char* const kVectorLayer = "{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}";
const char* const kPointElement = "{9C4F5D6E-7081-4293-BDA4-C5E6F7081924}";

// The host's record of one object, as the recorder writes it; no host:id
// for id < 0.
void Record(SqliteNodeStore& store, NodeId node, const char* kind, const std::string& type, const std::string& name,
            int id, const char* visible = "1") {
    store.SetValue(node, kValueKind, kind);
    store.SetValue(node, kValueType, type);
    store.SetValue(node, kValueObject, name);
    store.SetValue(node, kValueDisplay, "shown " + name);
    store.SetValue(node, kValueVisible, visible);
    if (id >= 0) store.SetValue(node, kValueId, std::to_string(id));
}

// Layers A, B and C under the root, with a1 in A and b1 in B; the records
// in the file in another order than the tree's (B before A, a1 after B, C
// last), b1 with no host:id, and a value of the module's set on A last.
// C's visibility as given.
void MakeShuffledWorkspace(const std::string& path, const char* visibleOfC) {
    std::string error;
    std::unique_ptr<SqliteNodeStore> store = SqliteNodeStore::Open(path, error);
    ASSERT_TRUE(store) << error;
    store->BeginBatch();
    const NodeId root = store->CreateSubNode(store->TopNode(), kRootNodeName);
    Record(*store, root, "root", GUID_LAYER_ROOT, kRootNodeName, 0);
    const NodeId a = store->CreateSubNode(root, "A"), b = store->CreateSubNode(root, "B");
    Record(*store, b, "layer", kVectorLayer, "B", 2);
    Record(*store, a, "layer", kVectorLayer, "A", 1);
    const NodeId b1 = store->CreateSubNode(b, "b1"), a1 = store->CreateSubNode(a, "a1");
    Record(*store, a1, "element", kPointElement, "a1", 3);
    Record(*store, b1, "element", kPointElement, "b1", -1);
    const NodeId c = store->CreateSubNode(root, "C");
    Record(*store, c, "layer", kVectorLayer, "C", 5, visibleOfC);
    store->SetValue(a, "STATE", "visible");
    ASSERT_TRUE(store->CommitBatch()) << store->LastError();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Shape(WorkspaceHost& host, VESK::Container* layer) {
    std::string shape = layer->getDisplayName() + "#" + std::to_string(host.Index().IdOf(layer));
    for (size_t i = 0; i < layer->getElementCount(); ++i) shape += " [" + layer->getElement(i)->getDisplayName() + "]";
    for (size_t i = 0; i < layer->getChildCount(); ++i) shape += " (" + Shape(host, layer->getChild(i)) + ")";
    return shape;
}

// The shell stops at the first refused module; the desktop goes on past
// each, keeps its refusal, and builds the tree with the modules that loaded.
TEST_F(HostOnFile, RefusedModulesStopTheOpeningOrAreLeftOutAndKept) {
    auto broken = [](const std::string& fault) {
        return std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + system::kModulePrefix + "geo2d_broken_" + fault +
               system::kModuleSuffix;
    };
    HostOptions options = Options("kept.geo2d");
    options.modules = {broken("wrong_version"), GEO2D_EXAMPLES_MODULE, broken("duplicate_guid"), GEO2D_EXAMPLES_MODULE,
                       "no_such_module"};
    {
        WorkspaceHost host;
        std::string error;
        EXPECT_FALSE(host.Open(options, &error));
        EXPECT_NE(error.find("wrong_version"), std::string::npos) << error;
        EXPECT_TRUE(host.RefusedModules().empty());
    }
    options.goOnPastRefusedModules = true;
    WorkspaceHost host;
    std::string error;
    ASSERT_TRUE(host.Open(options, &error)) << error;
    ASSERT_EQ(host.Modules().Modules().size(), 1u);
    EXPECT_EQ(host.Modules().Modules()[0]->path, system::AbsolutePath(GEO2D_EXAMPLES_MODULE));
    const std::vector<RefusedModule>& refused = host.RefusedModules();
    ASSERT_EQ(refused.size(), 4u);
    const struct {
        std::string name;
        const char* says;
    } expected[] = {
        {broken("wrong_version"), "API version"},
        {broken("duplicate_guid"), "GUID taken already"},
        {GEO2D_EXAMPLES_MODULE, "not loaded twice"},
        {"no_such_module", "cannot find the module no_such_module"},
    };
    for (size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(refused[i].name, expected[i].name);
        EXPECT_NE(refused[i].reason.find(expected[i].says), std::string::npos) << refused[i].reason;
    }
    EXPECT_NE(host.Root(), nullptr);
    EXPECT_EQ(host.Modules().ModuleOfType("{0B5E0000-0000-4000-8000-000000000001}"), "");
}

TEST_F(HostOnFile, RecordsInAnyOrderBuildTheTreeInItsOwnOrder) {
    MakeShuffledWorkspace(m_folder.File("s.geo2d"), "0");
    WorkspaceHost host;
    std::string error;
    ASSERT_TRUE(host.Open(Options("s.geo2d"), &error)) << error;
    EXPECT_EQ(Shape(host, host.Root()),
              "shown 二维图层#0 (shown A#1 [shown a1]) (shown B#2 [shown b1]) (shown C#5)");
    EXPECT_FALSE(IsVisibleItself(host.Root()->getChild(2)));
    EXPECT_TRUE(IsVisibleItself(host.Root()->getChild(1)));
}

// C comes last in the file and in the tree: everything before it may be
// built by the time its record is read.
TEST_F(HostOnFile, DamageReadLastTakesDownWhatWasBuilt) {
    const std::string path = m_folder.File("s.geo2d");
    MakeShuffledWorkspace(path, "2");
    const std::string before = ReadFile(path);
    WorkspaceHost host;
    std::string error;
    EXPECT_FALSE(host.Open(Options("s.geo2d"), &error));
    EXPECT_TRUE(host.RefusedAsDamaged());
    EXPECT_NE(error.find("at \"/二维图层/C\": its host:visible is \"2\""), std::string::npos) << error;
    ASSERT_NE(host.Root(), nullptr);
    EXPECT_EQ(host.Root()->getChildCount(), 0u);
    EXPECT_EQ(host.Root()->getElementCount(), 0u);
    EXPECT_EQ(host.Index().IdOf(host.Root()), 0);
    EXPECT_TRUE(host.StartWarnings().empty());
    host.Close();
    EXPECT_EQ(ReadFile(path), before);
}

// With no thread to be had, the checks run on the host's thread and what
// the reading gave is let go of there: the tree is built, and damage
// refused, as with threads.
TEST_F(HostOnFile, WithNoThreadToBeHadTheTreeIsBuiltAndDamageRefused) {
    struct NoThreads final : geo2d::nodestore::ThreadSource {
        NoThreads() { geo2d::nodestore::UseStoreThreads(this); }
        ~NoThreads() override { geo2d::nodestore::UseStoreThreads(nullptr); }
        unsigned Processors() const override { return 4; }
        bool Start(std::thread&, std::function<void()>) override {
            ++asked;
            return false;
        }
        int asked = 0;
    } none;
    MakeShuffledWorkspace(m_folder.File("s.geo2d"), "0");
    MakeShuffledWorkspace(m_folder.File("d.geo2d"), "2");
    std::string error;
    {
        WorkspaceHost host;
        ASSERT_TRUE(host.Open(Options("s.geo2d"), &error)) << error;
        EXPECT_EQ(Shape(host, host.Root()),
                  "shown 二维图层#0 (shown A#1 [shown a1]) (shown B#2 [shown b1]) (shown C#5)");
    }
    EXPECT_EQ(none.asked, 2);
    WorkspaceHost host;
    EXPECT_FALSE(host.Open(Options("d.geo2d"), &error));
    EXPECT_TRUE(host.RefusedAsDamaged());
    EXPECT_NE(error.find("at \"/二维图层/C\": its host:visible is \"2\""), std::string::npos) << error;
}

}  // namespace
}  // namespace geo2d::host
