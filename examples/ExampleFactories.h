// Factories of the example types: the host creates layers and elements only
// through factories registered with its registries (ContainerCreator,
// ElementCreator), found by the type GUID. Each factory carries the type's
// descriptor (typeName and typeDescription, shown in the add dialogs' two
// columns) and, for layers, the filters saying what may be added beneath.
//
// Ownership: the module owns its factories and filters; the registries and
// the factories only borrow them. Every call comes on the host's
// user-interface thread.
#pragma once

#include <string>

#include "plugin/Geo2DModule.h"
#include "vesk/Framework.h"

namespace geo2d::examples {

// The descriptor of a type: what the add dialogs list.
using geo2d::module::DescribeType;

// Makes layers of type Layer. The host calls createInstance from its
// createChild and gives each layer back through destroyInstance.
template <class Layer>
class LayerFactory : public VESK::ContainerFactory {
public:
    LayerFactory(const std::string& family, const std::string& guid, const VESK::ContainerFunction& function)
        : ContainerFactory(family, guid, std::string("示例模块")) {
        setContainerFunction(function);
    }

    // The caller owns the result. The allocator's out-of-memory passes to
    // the host, which reports it at its boundary.
    VESK::Container* createInstance(const std::string& name) override { return new Layer(name, getGuid()); }
    void destroyInstance(VESK::Container* container) override { delete container; }
};

// Makes elements of type Element for the host's element manager.
template <class Element>
class ElementFactoryOf : public VESK::ElementFactory {
public:
    ElementFactoryOf(const std::string& family, const std::string& guid, const VESK::ContainerFunction& function)
        : ElementFactory(family, guid, std::string("示例模块")) {
        setContainerFunction(function);
    }

    VESK::Element* createInstance(const std::string& name) override { return new Element(name, getGuid()); }
    void destroyInstance(VESK::Element* element) override { delete element; }
};

}  // namespace geo2d::examples
