// CGeo2DLayerRootFactory: the module's one way in. The host constructs it
// through the exported constructor (with the root type's GUID,
// GUID_LAYER_ROOT), registers it with its container registry, and asks it for
// layer roots and for the descriptor of the root type.
//
// Ownership: the host owns the factory and every root that createInstance
// returns, and gives each root back through destroyInstance. Every call comes
// on the host's user-interface thread.
#pragma once

#include <string>

#include "plugin/Geo2DExport.h"
#include "vesk/Framework.h"

namespace VESK {

class GEO2D_EXPORT CGeo2DLayerRootFactory : public ContainerFactory {
public:
    // type and guid are passed on to the base, whose third text is always
    // "用户自定义插件" (user-defined plug-in). Called by the host only.
    CGeo2DLayerRootFactory(const std::string& type, const std::string& guid);
    CGeo2DLayerRootFactory(const CGeo2DLayerRootFactory& other);
    CGeo2DLayerRootFactory& operator=(const CGeo2DLayerRootFactory& other);
    ~CGeo2DLayerRootFactory() override;

    // A new root named name (empty or not) with the type GUID_LAYER_ROOT,
    // whatever GUID the factory has. The caller owns it and gives it back
    // through destroyInstance. When memory runs out the allocator's exception
    // reaches the caller and no root exists.
    Container* createInstance(const std::string& name) override;
    // Destroys a root made here; null is ignored.
    void destroyInstance(Container* container) override;
    // The root type's descriptor, fLayerFunc, shared by every factory
    // instance; its typeName and typeDescription are set to
    // "二维图层根结点" on every call, the other four texts stay empty. Valid
    // until the module is unloaded.
    const ContainerFunction& getContainerFunction() override;

    // The descriptor record, exported as data under this name so that other
    // modules can reach it. It is a static member of the class rather than a
    // function-local static of getContainerFunction, since a function-local
    // object has no name to export: it is built with six empty texts when the
    // module loads and destroyed when it unloads.
    static ContainerFunction fLayerFunc;
};

}  // namespace VESK
