// A module of one layer type (roads) and one element type (road signs).
#include <memory>
#include <string>

#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"
#include "plugin/Geo2DModule.h"

namespace {

const char* const kRoadLayerGuid = "{3E0C1F52-7A41-4B9D-9C3E-0D5A6B7C8D91}";
const char* const kRoadSignGuid = "{3E0C1F52-7A41-4B9D-9C3E-0D5A6B7C8D92}";

// "关联数据" records the surface on the layer's node; "删除关联" takes it away.
// The value's name is the module's own: not STATE, not CheckChange, not host:.
class RoadLayer : public VESK::CGeo2DBaseLayer {
public:
    using CGeo2DBaseLayer::CGeo2DBaseLayer;
    using CGeo2DBaseLayer::ReltLayer;
    long ReltLayer() override { return getCPxNode()->SetValue("Surface", "asphalt", nullptr) > 0 ? 1 : 0; }
    long DelRelt() override {
        getCPxNode()->RemoveValue("Surface");
        return 1;
    }
};

class RoadSign : public VESK::CGeo2DBaseElement {
public:
    using CGeo2DBaseElement::CGeo2DBaseElement;
};

using geo2d::module::DescribeType;

// Road layers hold no layers beneath them, and road signs only.
class RoadLayerFactory : public VESK::ContainerFactory {
public:
    RoadLayerFactory() : ContainerFactory(geo2d::module::kLayerFamily, kRoadLayerGuid, std::string("道路")) {
        setContainerFunction(DescribeType(kRoadLayerGuid, geo2d::module::kLayerFamily, "道路图层", "道路的图层"));
        // The add-element dialog lists the filter's own objects: name,
        // description and GUID of each admitted type.
        auto* sign = new VESK::Object("交通标志", kRoadSignGuid);
        sign->setDescription("路边的标志");
        m_signs.add("1", sign);
        setContainerChildSupportFilter(&m_noLayers);
        setElementSupportFilter(&m_signs);
    }
    VESK::Container* createInstance(const std::string& name) override { return new RoadLayer(name, getGuid()); }
    void destroyInstance(VESK::Container* layer) override { delete layer; }

private:
    VESK::ContainerSupportFilter m_noLayers{0};
    VESK::ContainerSupportFilter m_signs{1};
};

class RoadSignFactory : public VESK::ElementFactory {
public:
    RoadSignFactory() : ElementFactory(geo2d::module::kElementFamily, kRoadSignGuid, std::string("道路")) {
        setContainerFunction(DescribeType(kRoadSignGuid, geo2d::module::kElementFamily, "交通标志", "路边的标志"));
    }
    VESK::Element* createInstance(const std::string& name) override { return new RoadSign(name, getGuid()); }
    void destroyInstance(VESK::Element* sign) override { delete sign; }
};

// The module owns its factories from attach to detach.
std::unique_ptr<RoadLayerFactory> g_layers;
std::unique_ptr<RoadSignFactory> g_signs;

}  // namespace

GEO2D_MODULE_API_VERSION_ENTRY()

GEO2D_MODULE_ENTRY int geo2d_module_attach(geo2d::module::Registrar* registrar) {
    g_layers = std::make_unique<RoadLayerFactory>();
    g_signs = std::make_unique<RoadSignFactory>();
    bool added = registrar->AddLayerType(g_layers.get());
    added = registrar->AddElementType(g_signs.get()) && added;
    return added ? 2 : -1;
}

GEO2D_MODULE_ENTRY void geo2d_module_detach(void) {
    g_layers.reset();
    g_signs.reset();
}
