// A stand-in host for the library's tests: a fresh workspace with the 2D
// layer manager and a default element manager, the container registry with
// the root factory and one layer type, and the in-memory workspace store.
// Roots and layers are built the host's way (the root factory, createChild)
// and each is bound to its own node of the store, nested like the tree.
//
// One host per test; it tears everything down again (roots first, then the
// registries and managers, then the store).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layers/Geo2DBaseLayer.h"
#include "layers/Geo2DLayerRoot.h"
#include "layers/TreeTestSupport.h"
#include "platform/nodestore/NodeStore.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DLayerRootFactory.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace geo2d_test {

const std::string GUID_TEST_LAYER = "{7E57AAAA-0000-4000-8000-000000000001}";
using tree_test::WORKSPACE;

// Makes base layers (or a test's own layer type) under one type GUID.
template <class Layer>
class LayerFactory : public VESK::ContainerFactory {
public:
    explicit LayerFactory(const std::string& guid) : ContainerFactory("二维图层", guid, std::string()) {}
    VESK::Container* createInstance(const std::string& name) override { return new Layer(name, getGuid()); }
    void destroyInstance(VESK::Container* container) override { delete container; }
};

class LayerTreeTestHost : public tree_test::NodeReadings {
public:
    LayerTreeTestHost()
        : layerManager(workspace.createContainerManager(NAME_2D_LAYER_MANAGER)),
          elementManager(workspace.createDefaultElementManager()),
          rootFactory("二维图层", GUID_LAYER_ROOT),
          layerFactory(GUID_TEST_LAYER),
          childFilter(2) {
        rootFactory.setContainerChildSupportFilter(&childFilter);
        layerFactory.setContainerChildSupportFilter(&childFilter);
        containers.registerFactory(&rootFactory);
        containers.registerFactory(&layerFactory);
        EXPECT_TRUE(geo2d::nodestore::MountMemoryStore(WORKSPACE));
        EXPECT_GT(top.OpenPath(WORKSPACE, ""), 0);
    }
    LayerTreeTestHost(const LayerTreeTestHost&) = delete;
    LayerTreeTestHost& operator=(const LayerTreeTestHost&) = delete;
    ~LayerTreeTestHost() {
        for (VESK::Container* root : roots) rootFactory.destroyInstance(root);
        containers.unregisterFactory(GUID_LAYER_ROOT);
        containers.unregisterFactory(GUID_TEST_LAYER);
        geo2d::nodestore::UnmountAll();
    }

    // A root from the factory, kept in the 2D layer manager and bound to a
    // new node under the store's top node.
    VESK::CGeo2DLayerRoot* NewRoot(const std::string& name) {
        auto* root = static_cast<VESK::CGeo2DLayerRoot*>(rootFactory.createInstance(name));
        roots.push_back(root);
        layerManager->addContainer(root);
        Bind(root, top, name);
        return root;
    }

    // A child layer made by the host under parent, bound to a new sub-node
    // of the parent's node.
    VESK::CGeo2DBaseLayer* NewLayer(VESK::CGeo2DBaseLayer* parent, const std::string& name) {
        auto* layer = static_cast<VESK::CGeo2DBaseLayer*>(parent->createChild(name, GUID_TEST_LAYER));
        EXPECT_NE(layer, nullptr);
        if (layer != nullptr) Bind(layer, *parent->getCPxNode(), name);
        return layer;
    }

    static std::string State(VESK::CGeo2DBaseLayer* layer) {
        return Value(*layer->getCPxNode(), "STATE") + "/" + Value(*layer->getCPxNode(), "CheckChange");
    }

    VESK::Workspace workspace;
    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    VESK::ContainerManager* layerManager;
    VESK::ElementManager* elementManager;
    VESK::CGeo2DLayerRootFactory rootFactory;
    LayerFactory<VESK::CGeo2DBaseLayer> layerFactory;
    VESK::ContainerSupportFilter childFilter;
    CPxNode top;
    std::vector<VESK::Container*> roots;
};

}  // namespace geo2d_test
