// What the host runtime's tests share: a workspace with its registries
// built fresh for each test, factories that count what they make and give
// back, and a container type that records the setVisible calls it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk/Framework.h"

namespace hosttest {

const std::string kLayerFamily = "二维图层";
const std::string kElementFamily = "二维元素";
const std::string kLayerType = "{11111111-0000-0000-0000-000000000001}";
const std::string kOtherLayerType = "{11111111-0000-0000-0000-000000000002}";
const std::string kElementType = "{22222222-0000-0000-0000-000000000001}";
const std::string kUnknownType = "{99999999-0000-0000-0000-000000000000}";
const std::string kManagerName = "二维图层管理器";

// Records every setVisible it receives, so tests see that recursion goes
// through the virtual operation of each descendant.
class TestContainer : public VESK::Container {
public:
    TestContainer(const std::string& name, const std::string& guid, std::vector<std::string>* visits = nullptr)
        : Container(name, guid), m_visits(visits) {}
    void setVisible(bool visible, bool recursive) override {
        if (m_visits != nullptr) m_visits->push_back(getName());
        Container::setVisible(visible, recursive);
    }

private:
    std::vector<std::string>* m_visits;
};

class TestElement : public VESK::Element {
public:
    using Element::Element;
};

// Counts the live instances it made and the ones given back to it.
class CountingContainerFactory : public VESK::ContainerFactory {
public:
    CountingContainerFactory(const std::string& family, const std::string& guid, bool makesNothing = false)
        : ContainerFactory(family, guid, "test"), m_makesNothing(makesNothing) {}
    VESK::Container* createInstance(const std::string& name) override {
        if (m_makesNothing) return nullptr;
        ++live;
        return new TestContainer(name, getGuid(), visits);
    }
    void destroyInstance(VESK::Container* instance) override {
        if (instance == nullptr) return;
        --live;
        ++destroyed;
        if (destroyedNames != nullptr) destroyedNames->push_back(instance->getName());
        delete instance;
    }

    int live = 0;
    int destroyed = 0;
    std::vector<std::string>* visits = nullptr;
    std::vector<std::string>* destroyedNames = nullptr;

private:
    bool m_makesNothing;
};

class CountingElementFactory : public VESK::ElementFactory {
public:
    CountingElementFactory(const std::string& family, const std::string& guid)
        : ElementFactory(family, guid, "test") {}
    VESK::Element* createInstance(const std::string& name) override {
        ++live;
        return new TestElement(name, getGuid());
    }
    void destroyInstance(VESK::Element* instance) override {
        if (instance == nullptr) return;
        --live;
        ++destroyed;
        delete instance;
    }

    int live = 0;
    int destroyed = 0;
};

// A workspace with the layer manager and a default element manager, both
// registries, and one registered factory of each kind. Members are declared
// in the order a host builds them, so they go in the reverse one.
class HostFixture : public ::testing::Test {
protected:
    HostFixture() {
        layers = workspace.createContainerManager(kManagerName);
        elements = workspace.createDefaultElementManager();
        containerCreator.registerFactory(&layerFactory);
        elementCreator.registerFactory(&elementFactory);
    }

    // A root made the way a host makes one: by the factory, kept in the
    // manager, destroyed by the test through destroyRoot.
    VESK::Container* makeRoot(const std::string& name = "root") {
        VESK::Container* root = layerFactory.createInstance(name);
        root->setCreatorFactory(&layerFactory);
        layers->addContainer(root);
        return root;
    }
    void destroyRoot(VESK::Container* root) { layerFactory.destroyInstance(root); }

    CountingContainerFactory layerFactory{kLayerFamily, kLayerType};
    CountingElementFactory elementFactory{kElementFamily, kElementType};
    VESK::ContainerCreator containerCreator;
    VESK::ElementCreator elementCreator;
    VESK::Workspace workspace;
    VESK::ContainerManager* layers = nullptr;
    VESK::ElementManager* elements = nullptr;
};

}  // namespace hosttest
