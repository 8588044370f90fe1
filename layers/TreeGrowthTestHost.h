// A stand-in host for the tests of growing and shrinking the tree: a
// workspace that counts how often it is asked for its managers (and can lose
// its default element manager on a given ask), the root factory and a child
// layer type whose filters each admit one type, an element type of the
// library's own class, a listener recording every MSG_CONTAINER_NODE_INFO,
// and the in-memory workspace store with the root bound to its own node.
//
// Removed objects are destroyed at once, as the host does: the sanitizer
// build then catches any use of a layer or element after it removed itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "elements/Geo2DBaseElement.h"
#include "kernel/MessageKernel.h"
#include "layers/Geo2DBaseLayer.h"
#include "layers/Geo2DLayerRoot.h"
#include "layers/TreeTestSupport.h"
#include "mfc/afxwin.h"
#include "platform/nodestore/NodeStore.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DLayerRootFactory.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace growth_test {

const std::string GUID_CHILD_LAYER = "{7E57B0B0-0000-4000-8000-000000000001}";
const std::string GUID_CHILD_ELEMENT = "{7E57B0B0-0000-4000-8000-000000000002}";
using tree_test::WORKSPACE;
const char* const DELETE_QUESTION = "确实要删除吗？";
const char* const DELETE_CAPTION = "提示";
const UINT DELETE_FLAGS = MB_YESNO | MB_ICONQUESTION;

class CountingWorkspace : public VESK::Workspace {
public:
    VESK::ContainerManager* getContainerManager(const std::string& name) override {
        ++layerManagerAsks;
        return Workspace::getContainerManager(name);
    }
    // Answers null on ask number loseElementManagerOnAsk (0: never).
    VESK::ElementManager* getDefaultElementManager() override {
        ++elementManagerAsks;
        if (elementManagerAsks == loseElementManagerOnAsk) return nullptr;
        return Workspace::getDefaultElementManager();
    }

    int layerManagerAsks = 0;
    int elementManagerAsks = 0;
    int loseElementManagerOnAsk = 0;
};

template <class Made, class Factory, class Base>
class CountingFactory : public Factory {
public:
    CountingFactory(const std::string& family, const std::string& guid) : Factory(family, guid, std::string()) {}
    Base* createInstance(const std::string& name) override {
        ++made;
        return new Made(name, this->getGuid());
    }
    void destroyInstance(Base* instance) override {
        if (instance == nullptr) return;
        ++destroyed;
        delete instance;
    }
    int made = 0;
    int destroyed = 0;
};

typedef CountingFactory<VESK::CGeo2DBaseLayer, VESK::ContainerFactory, VESK::Container> LayerFactory;
typedef CountingFactory<VESK::CGeo2DBaseElement, VESK::ElementFactory, VESK::Element> ElementFactory;

// One MSG_CONTAINER_NODE_INFO as a listener saw it during the delivery.
struct Announcement {
    std::string path;
    std::string name;
    std::string treeAtDelivery;  // what onDelivery answered then
};

class AnnouncementRecorder : public ORVANE_VESK_KERNEL::CMessageListenerBase {
public:
    using CMessageListenerBase::OnNotifyMessage;
    long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) override {
        if (msg != MSG_CONTAINER_NODE_INFO) return 1;
        Announcement seen;
        seen.path = reinterpret_cast<const CString*>(wParam)->str();
        seen.name = *reinterpret_cast<const std::string*>(lParam);
        if (onDelivery) seen.treeAtDelivery = onDelivery();
        announcements.push_back(seen);
        return 1;
    }
    std::vector<Announcement> announcements;
    std::function<std::string()> onDelivery;
};

class TreeGrowthTestHost : public tree_test::NodeReadings {
public:
    TreeGrowthTestHost()
        : elementFactory("二维元素", GUID_CHILD_ELEMENT),
          layerFactory("二维图层", GUID_CHILD_LAYER),
          rootFactory("二维图层", GUID_LAYER_ROOT) {
        layerManager = workspace.createContainerManager(NAME_2D_LAYER_MANAGER);
        elementManager = workspace.createDefaultElementManager();
        AdmitOne(childFilter, GUID_CHILD_LAYER, "子图层");
        AdmitOne(elementFilter, GUID_CHILD_ELEMENT, "点元素");
        for (VESK::ContainerFactory* factory : {static_cast<VESK::ContainerFactory*>(&rootFactory),
                                                static_cast<VESK::ContainerFactory*>(&layerFactory)}) {
            factory->setContainerChildSupportFilter(&childFilter);
            factory->setElementSupportFilter(&elementFilter);
            containers.registerFactory(factory);
        }
        elements.registerFactory(&elementFactory);
        EXPECT_TRUE(geo2d::nodestore::MountMemoryStore(WORKSPACE));
        EXPECT_GT(top.OpenPath(WORKSPACE, ""), 0);
        root = static_cast<VESK::CGeo2DLayerRoot*>(rootFactory.createInstance("root"));
        root->setCreatorFactory(&rootFactory);
        layerManager->addContainer(root);
        Bind(root, top, "root");
        workspace.layerManagerAsks = 0;
        workspace.elementManagerAsks = 0;
    }
    TreeGrowthTestHost(const TreeGrowthTestHost&) = delete;
    TreeGrowthTestHost& operator=(const TreeGrowthTestHost&) = delete;
    ~TreeGrowthTestHost() {
        rootFactory.destroyInstance(root);
        geo2d::nodestore::UnmountAll();
    }

    // A child layer made by the host under parent and bound to a sub-node of
    // the parent's node.
    VESK::CGeo2DBaseLayer* NewLayer(VESK::CGeo2DBaseLayer* parent, const std::string& name) {
        auto* layer = static_cast<VESK::CGeo2DBaseLayer*>(parent->createChild(name, GUID_CHILD_LAYER));
        if (layer != nullptr) Bind(layer, *parent->getCPxNode(), name);
        return layer;
    }
    // An element made by the manager, attached to layer and bound to a
    // sub-node of the layer's node.
    VESK::CGeo2DBaseElement* NewElement(VESK::CGeo2DBaseLayer* layer, const std::string& name) {
        auto* element = static_cast<VESK::CGeo2DBaseElement*>(elementManager->createElement(name, GUID_CHILD_ELEMENT));
        if (element == nullptr) return nullptr;
        layer->attachObject(element);
        Bind(element, *layer->getCPxNode(), name);
        return element;
    }

    // Declared in the order a host builds them; torn down the other way.
    ElementFactory elementFactory;
    LayerFactory layerFactory;
    VESK::CGeo2DLayerRootFactory rootFactory;
    VESK::ContainerSupportFilter childFilter{1};
    VESK::ContainerSupportFilter elementFilter{1};
    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    CountingWorkspace workspace;
    VESK::ContainerManager* layerManager = nullptr;
    VESK::ElementManager* elementManager = nullptr;
    AnnouncementRecorder recorder;
    CPxNode top;
    VESK::CGeo2DLayerRoot* root = nullptr;

private:
    static void AdmitOne(VESK::ContainerSupportFilter& filter, const std::string& guid, const std::string& name) {
        auto* type = new VESK::Object(name, guid);
        type->setDescription(name + "说明");
        filter.add(guid, type);
    }
};

}  // namespace growth_test
