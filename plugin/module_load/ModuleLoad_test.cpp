// The library as the host meets it: loaded at run time (dlopen, LoadLibrary),
// the factory built through its exported constructor, a root created, driven through its menu
// and the kernel's visible-elements message, given back, the factory
// destroyed and the library unloaded, many times in one process. Under the
// sanitizer build every round must leave nothing behind.
//
// This executable does not link the library. It calls the exported
// constructor found by its symbol, and everything else through the tables of
// virtual operations, whose layout the library's headers fix.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

#include "kernel/MessageKernel.h"
#include "layers/Geo2DLayerRoot.h"
#include "plugin/Geo2DConstants.h"
#include "platform/nodestore/NodeStore.h"
#include "plugin/Geo2DLayerRootFactory.h"
#include "platform/testing/SharedLibrary.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace {

const char* const MODULE_PATH = GEO2D_LAYER_TREE_MODULE;

// VESK::CGeo2DLayerRootFactory::CGeo2DLayerRootFactory(const std::string&, const std::string&)
const char* const FACTORY_CONSTRUCTOR =
    "_ZN4VESK22CGeo2DLayerRootFactoryC1ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_";
// VESK::CGeo2DLayerRootFactory::fLayerFunc
const char* const LAYER_FUNC_RECORD = "_ZN4VESK22CGeo2DLayerRootFactory10fLayerFuncE";

// Symbols that must stay inside the module: the node functions, the
// listener, the application object and the rename dialog.
const char* const HIDDEN_SYMBOLS[] = {
    "_Z12ParseNodeUrl7CStringR12NodeUrlParts",
    "_Z14WriteNodeStateR7CPxNodeb",
    "_ZN16CGeo2dBaseMsgObjC1Ev",
    "theApp",
    "_ZN17CDialogChangeNameC1EP4CWnd",
};

typedef void (*FactoryConstructor)(void* self, const std::string& type, const std::string& guid);

// The library for the life of one round.
class LoadedModule : public geo2d::test_system::SharedLibrary {
public:
    LoadedModule() : SharedLibrary(MODULE_PATH) {}
    // True when the loader no longer holds the library.
    static bool Unloaded() { return !IsLoaded(MODULE_PATH); }
};

// A factory built in place by the exported constructor, destroyed through
// its virtual destructor.
class FactoryInModule {
public:
    explicit FactoryInModule(FactoryConstructor construct) {
        construct(&m_storage, "二维图层", GUID_LAYER_ROOT);
        m_factory = static_cast<VESK::ContainerFactory*>(reinterpret_cast<VESK::CGeo2DLayerRootFactory*>(&m_storage));
    }
    FactoryInModule(const FactoryInModule&) = delete;
    FactoryInModule& operator=(const FactoryInModule&) = delete;
    ~FactoryInModule() { m_factory->~ContainerFactory(); }

    VESK::ContainerFactory* operator->() const { return m_factory; }

private:
    alignas(VESK::CGeo2DLayerRootFactory) unsigned char m_storage[sizeof(VESK::CGeo2DLayerRootFactory)];
    VESK::ContainerFactory* m_factory = nullptr;
};

// The host's side of one round: a workspace with one visible and one hidden
// element for the visible-elements question, and the workspace store with a
// node for the root.
struct HostRound {
    VESK::Workspace workspace;
    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    VESK::Element* visible = nullptr;
    CPxNode rootNode;

    HostRound() {
        EXPECT_TRUE(geo2d::nodestore::MountMemoryStore("_PxWorkSpace"));
        CPxNode top;
        EXPECT_GT(top.OpenPath("_PxWorkSpace", ""), 0);
        EXPECT_GT(top.CreateSubNode("root", rootNode), 0);
        VESK::ElementManager* manager = workspace.createDefaultElementManager();
        visible = new VESK::Element("a-visible", "{ELEMENT}");
        auto* hidden = new VESK::Element("b-hidden", "{ELEMENT}");
        hidden->setVisible(false);
        manager->addElement(visible);
        manager->addElement(hidden);
    }
    ~HostRound() { geo2d::nodestore::UnmountAll(); }
};

std::string State(CPxNode& node) {
    CString value;
    node.GetValue("STATE", value);
    return value.str();
}

void DriveRoot(VESK::Container* root, HostRound& host) {
    // The root is a base layer first in line: no offset to apply.
    static_cast<VESK::CGeo2DBaseLayer*>(root)->setCPxNode(host.rootNode);
    root->registerFunctions();
    ASSERT_EQ(root->getRootItem()->getItemCount(), 6u);
    EXPECT_EQ(root->getRootItem()->getItem(5).getName(), FUNC_DEL_ALL_LAYERS);
    root->onExecute(FUNC_HIDE_ALL_LAYERS, 0, 0);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(State(host.rootNode), "unvisible");
    root->onExecute(FUNC_LAYER_OPEN, 0, 0);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(State(host.rootNode), "visible");
    // With no answerer the rename dialog ends as cancelled.
    root->onExecute(FUNC_RENAME, 0, 0);

    VESK::Element** found = nullptr;
    long count = -1;
    ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                   MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&found),
                                                   reinterpret_cast<LONG_PTR>(&count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], host.visible);
}

void RunRound() {
    HostRound host;
    LoadedModule module;
    ASSERT_TRUE(module.Loaded()) << module.Error();
    auto construct = reinterpret_cast<FactoryConstructor>(module.Symbol(FACTORY_CONSTRUCTOR));
    ASSERT_NE(construct, nullptr) << "the factory constructor is not exported";
    for (const char* hidden : HIDDEN_SYMBOLS) EXPECT_EQ(module.Symbol(hidden), nullptr) << hidden << " is exported";
    {
        FactoryInModule factory(construct);
        EXPECT_EQ(factory->getGuid(), GUID_LAYER_ROOT);
        const VESK::ContainerFunction& function = factory->getContainerFunction();
        EXPECT_EQ(&function, module.Symbol(LAYER_FUNC_RECORD)) << "the descriptor record is not exported as data";
        EXPECT_EQ(function.typeName, "二维图层根结点");

        VESK::Container* root = factory->createInstance("root");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getGUID(), GUID_LAYER_ROOT);
        DriveRoot(root, host);
        factory->destroyInstance(root);
        factory->destroyInstance(nullptr);
    }
}

TEST(ModuleLoadTest, LoadsDrivesAndUnloadsCleanlyManyTimes) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RunRound();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(LoadedModule::Unloaded()) << "the library stayed loaded after its unload";
    }
}

}  // namespace
