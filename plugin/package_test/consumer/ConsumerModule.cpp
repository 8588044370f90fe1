// A module of another team's kind, built with geo2d_add_module from the
// installed package alone: one layer type whose "关联数据" asks a dialog of
// the module's own (its own resources, its own module state), one element
// type, and the node-state words of the library's header.
#include "ConsumerResource.h"
#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"
#include "mfc/afxwin.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DModule.h"

namespace {

const char* const kRoadLayer = "{5A1D0C3E-0000-4000-8000-00000000C0DE}";
const char* const kRoadSign = "{5A1D0C3E-0001-4000-8000-00000000C0DE}";

class RoadLayer : public VESK::CGeo2DBaseLayer {
public:
    using CGeo2DBaseLayer::CGeo2DBaseLayer;
    using CGeo2DBaseLayer::ReltLayer;
    // A hidden road is not associated; a shown one asks for its class.
    long ReltLayer() override {
        CString state;
        getCPxNode()->GetValue("STATE", state);
        if (state == STATE_UNVISIBLE) return 0;
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CDialog dialog(IDD_ROAD_CLASS);
        if (dialog.DoModal() != IDOK) return 0;
        return getCPxNode()->SetValue("RoadClass", "primary", nullptr) > 0 ? 1 : 0;
    }
};

class RoadSign : public VESK::CGeo2DBaseElement {
public:
    using CGeo2DBaseElement::CGeo2DBaseElement;
};

using geo2d::module::DescribeType;

class RoadLayerFactory : public VESK::ContainerFactory {
public:
    RoadLayerFactory() : ContainerFactory(geo2d::module::kLayerFamily, kRoadLayer, std::string("道路模块")) {
        setContainerFunction(DescribeType(kRoadLayer, geo2d::module::kLayerFamily, "道路图层", "道路与交通标志"));
        setContainerChildSupportFilter(&m_noLayers);
        setElementSupportFilter(&m_anyElement);
    }
    VESK::Container* createInstance(const std::string& name) override { return new RoadLayer(name, getGuid()); }
    void destroyInstance(VESK::Container* container) override { delete container; }

private:
    VESK::ContainerSupportFilter m_noLayers{0};
    VESK::ContainerSupportFilter m_anyElement{2};
};

class RoadSignFactory : public VESK::ElementFactory {
public:
    RoadSignFactory() : ElementFactory(geo2d::module::kElementFamily, kRoadSign, std::string("道路模块")) {
        setContainerFunction(DescribeType(kRoadSign, geo2d::module::kElementFamily, "交通标志", "路边的标志"));
    }
    VESK::Element* createInstance(const std::string& name) override { return new RoadSign(name, getGuid()); }
    void destroyInstance(VESK::Element* element) override { delete element; }
};

RoadLayerFactory* g_layers = nullptr;
RoadSignFactory* g_signs = nullptr;

}  // namespace

GEO2D_MODULE_API_VERSION_ENTRY()

GEO2D_MODULE_ENTRY int geo2d_module_attach(geo2d::module::Registrar* registrar) {
    g_layers = new RoadLayerFactory();
    g_signs = new RoadSignFactory();
    bool added = registrar->AddLayerType(g_layers);
    added = registrar->AddElementType(g_signs) && added;
    return added ? 2 : -1;
}

GEO2D_MODULE_ENTRY void geo2d_module_detach(void) {
    delete g_layers;
    delete g_signs;
    g_layers = nullptr;
    g_signs = nullptr;
}
