// Uses the installed library as another module would: the exported factory
// and its descriptor record, a root, and a layer type of its own derived from
// the exported base layer, whose override the base's dispatch reaches.
#include <cstdio>
#include <string>

#include "layers/Geo2DBaseLayer.h"
#include "layers/Geo2DLayerRoot.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DLayerRootFactory.h"

namespace {

class RoadLayer : public VESK::CGeo2DBaseLayer {
public:
    RoadLayer() : CGeo2DBaseLayer("roads", "{ROAD-LAYER}") {}
    long ReltLayer() override {
        ++associations;
        return 1;
    }
    int associations = 0;
};

int Fail(const char* what) {
    std::fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    VESK::CGeo2DLayerRootFactory factory("二维图层", GUID_LAYER_ROOT);
    const VESK::ContainerFunction& function = factory.getContainerFunction();
    if (&function != &VESK::CGeo2DLayerRootFactory::fLayerFunc) return Fail("descriptor record");
    if (function.typeName != "二维图层根结点") return Fail("descriptor text");

    VESK::Container* root = factory.createInstance("root");
    if (root == nullptr || root->getGUID() != GUID_LAYER_ROOT) return Fail("root");
    root->registerFunctions();
    bool sixItems = root->getRootItem()->getItemCount() == 6;
    factory.destroyInstance(root);
    if (!sixItems) return Fail("root menu");

    RoadLayer layer;
    layer.onExecute(FUNC_RELT_DATA, 0, 0);
    if (layer.associations != 1) return Fail("derived layer");
    if (layer.getClassName() != "{ROAD-LAYER}") return Fail("class name");
    std::puts("consumer: ok");
    return 0;
}
