// The example module: registers three layer types and four element types
// with the host, with the filters that say what each layer admits. This is
// the file a module author copies and adapts.
//
// Filters, as the add dialogs read them (support type 0 nothing, 1 the types
// the filter lists itself, 2 every registered type of the family):
//   vector layer:     layers beneath: 2 (any 2D layer); elements: 1 (point, line, polygon)
//   raster layer:     layers beneath: 0;                elements: 0
//   annotation layer: layers beneath: 0;                elements: 1 (label)
#include "ExampleModule.h"

#include <memory>
#include <string>
#include <vector>

#include "ExampleElements.h"
#include "ExampleFactories.h"
#include "ExampleLayers.h"

namespace geo2d::examples {
namespace {

using geo2d::module::kElementFamily;
using geo2d::module::kLayerFamily;

// Everything the module made for the host, alive from attach to detach.
struct Registration {
    std::vector<std::unique_ptr<VESK::ContainerSupportFilter>> filters;
    std::vector<std::unique_ptr<VESK::ContainerFactory>> layerFactories;
    std::vector<std::unique_ptr<VESK::ElementFactory>> elementFactories;
};

std::unique_ptr<Registration>& Current() {
    static std::unique_ptr<Registration> current;
    return current;
}

VESK::ContainerSupportFilter* NewFilter(Registration& r, int supportType) {
    r.filters.push_back(std::make_unique<VESK::ContainerSupportFilter>(supportType));
    return r.filters.back().get();
}

// A support type 1 filter lists the admitted types as objects: name,
// description and GUID of each; the dialog walks them in key order, so the
// keys carry the order in which they are shown.
void Admit(VESK::ContainerSupportFilter* filter, const std::string& key, const VESK::ContainerFunction& type) {
    auto* object = new VESK::Object(type.typeName, type.typeGuid);
    object->setDescription(type.typeDescription);
    filter->add(key, object);
}

void AddElementFactories(Registration& r, const VESK::ContainerFunction (&types)[4]) {
    r.elementFactories.push_back(std::make_unique<ElementFactoryOf<CPointElement>>(kElementFamily, types[0].typeGuid, types[0]));
    r.elementFactories.push_back(std::make_unique<ElementFactoryOf<CLineElement>>(kElementFamily, types[1].typeGuid, types[1]));
    r.elementFactories.push_back(std::make_unique<ElementFactoryOf<CPolygonElement>>(kElementFamily, types[2].typeGuid, types[2]));
    r.elementFactories.push_back(std::make_unique<ElementFactoryOf<CLabelElement>>(kElementFamily, types[3].typeGuid, types[3]));
}

template <class Layer>
void AddLayerFactory(Registration& r, const VESK::ContainerFunction& type, const VESK::ContainerSupportFilter* children,
                   const VESK::ContainerSupportFilter* elements) {
    auto factory = std::make_unique<LayerFactory<Layer>>(kLayerFamily, type.typeGuid, type);
    factory->setContainerChildSupportFilter(children);
    factory->setElementSupportFilter(elements);
    r.layerFactories.push_back(std::move(factory));
}

// Everything is made before the first type is handed over; the host
// registers the types only when the whole module was accepted.
int Attach(geo2d::module::Registrar& registrar) {
    if (Current()) return -1;
    auto r = std::make_unique<Registration>();

    const VESK::ContainerFunction elements[4] = {
        DescribeType(GEO2D_EXAMPLE_POINT_ELEMENT, kElementFamily, "点", "单个位置上的要素"),
        DescribeType(GEO2D_EXAMPLE_LINE_ELEMENT, kElementFamily, "线", "由折线连成的要素"),
        DescribeType(GEO2D_EXAMPLE_POLYGON_ELEMENT, kElementFamily, "面", "闭合区域的要素"),
        DescribeType(GEO2D_EXAMPLE_LABEL_ELEMENT, kElementFamily, "注记", "放在图上的文字"),
    };
    AddElementFactories(*r, elements);

    VESK::ContainerSupportFilter* anyLayer = NewFilter(*r, 2);
    VESK::ContainerSupportFilter* nothing = NewFilter(*r, 0);
    VESK::ContainerSupportFilter* features = NewFilter(*r, 1);
    Admit(features, "1", elements[0]);
    Admit(features, "2", elements[1]);
    Admit(features, "3", elements[2]);
    VESK::ContainerSupportFilter* labels = NewFilter(*r, 1);
    Admit(labels, "1", elements[3]);

    AddLayerFactory<CVectorLayer>(*r, DescribeType(GEO2D_EXAMPLE_VECTOR_LAYER, kLayerFamily, "矢量图层", "点、线、面要素的图层"),
                                anyLayer, features);
    AddLayerFactory<CRasterLayer>(*r, DescribeType(GEO2D_EXAMPLE_RASTER_LAYER, kLayerFamily, "栅格图层", "影像与格网数据的图层"),
                                nothing, nothing);
    AddLayerFactory<CAnnotationLayer>(
        *r, DescribeType(GEO2D_EXAMPLE_ANNOTATION_LAYER, kLayerFamily, "注记图层", "文字注记的图层"), nothing, labels);

    Registration& made = *r;
    Current() = std::move(r);
    for (auto& factory : made.layerFactories)
        if (!registrar.AddLayerType(factory.get())) return -1;
    for (auto& factory : made.elementFactories)
        if (!registrar.AddElementType(factory.get())) return -1;
    return static_cast<int>(made.layerFactories.size() + made.elementFactories.size());
}

}  // namespace
}  // namespace geo2d::examples

GEO2D_MODULE_API_VERSION_ENTRY()

// An exception out of here (the allocator's out-of-memory) reaches the host,
// which refuses the module and calls geo2d_module_detach.
GEO2D_MODULE_ENTRY int geo2d_module_attach(geo2d::module::Registrar* registrar) {
    if (registrar == nullptr) return -1;
    return geo2d::examples::Attach(*registrar);
}

// The host has taken the types out of its registries by now.
GEO2D_MODULE_ENTRY void geo2d_module_detach(void) { geo2d::examples::Current().reset(); }
