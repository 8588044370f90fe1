// The example layer types; see ExampleLayers.h.
#include "ExampleLayers.h"

namespace geo2d::examples {
namespace {

// The value this module keeps on a vector layer's node.
const char* const kDataSourceValue = "DataSource";

}  // namespace

CVectorLayer::CVectorLayer(const std::string& name, const std::string& guid) : CGeo2DBaseLayer(name, guid) {}

// Called by the base layer's onExecute for "关联数据", through the table of
// virtual operations. A real module would open a data set here; the example
// records which one on the node, so that it survives a reopening.
long CVectorLayer::ReltLayer() {
    CPxNode* node = getCPxNode();
    std::string source = "vector:" + getDisplayName();
    return node->SetValue(kDataSourceValue, source.c_str(), nullptr) > 0 ? 1 : 0;
}

// Called for "删除关联": the association goes, the layer stays.
long CVectorLayer::DelRelt() {
    getCPxNode()->RemoveValue(kDataSourceValue);
    return 1;
}

CRasterLayer::CRasterLayer(const std::string& name, const std::string& guid) : CGeo2DBaseLayer(name, guid) {}

CAnnotationLayer::CAnnotationLayer(const std::string& name, const std::string& guid)
    : CGeo2DBaseLayer(name, guid) {}

}  // namespace geo2d::examples
