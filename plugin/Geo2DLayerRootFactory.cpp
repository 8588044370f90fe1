// The root factory.
#include "plugin/Geo2DLayerRootFactory.h"

#include "layers/Geo2DLayerRoot.h"
#include "plugin/Geo2DConstants.h"

namespace VESK {

namespace {

const char* const FACTORY_TEXT = "用户自定义插件";
const char* const ROOT_TYPE_TEXT = "二维图层根结点";

}  // namespace

ContainerFunction CGeo2DLayerRootFactory::fLayerFunc;

CGeo2DLayerRootFactory::CGeo2DLayerRootFactory(const std::string& type, const std::string& guid)
    : ContainerFactory(type, guid, std::string(FACTORY_TEXT)) {}

CGeo2DLayerRootFactory::CGeo2DLayerRootFactory(const CGeo2DLayerRootFactory& other) = default;

CGeo2DLayerRootFactory& CGeo2DLayerRootFactory::operator=(const CGeo2DLayerRootFactory& other) = default;

CGeo2DLayerRootFactory::~CGeo2DLayerRootFactory() = default;

Container* CGeo2DLayerRootFactory::createInstance(const std::string& name) {
    // The allocator's out-of-memory, here or in the root's own construction,
    // passes to the host: no root is handed out and nothing is left behind.
    return new CGeo2DLayerRoot(name, GUID_LAYER_ROOT);
}

void CGeo2DLayerRootFactory::destroyInstance(Container* container) { delete container; }

const ContainerFunction& CGeo2DLayerRootFactory::getContainerFunction() {
    fLayerFunc.typeName = ROOT_TYPE_TEXT;
    fLayerFunc.typeDescription = ROOT_TYPE_TEXT;
    return fLayerFunc;
}

}  // namespace VESK
