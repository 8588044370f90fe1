// Layer types of the example module: what another team's module adds to the
// 2D layer tree. Each derives from CGeo2DBaseLayer and so inherits its whole
// menu (open, close, set active, add layer, add node, rename, delete); a type
// replaces only the hooks it has a job for.
//
// Ownership: the host creates these objects through the factories of
// ExampleFactories.h (its createChild) and destroys them through the same
// factory; the module keeps no pointer to any of them.
#pragma once

#include <string>

#include "layers/Geo2DBaseLayer.h"

namespace geo2d::examples {

// A layer of point, line and polygon features. It may hold layers of any
// type beneath it, and point, line and polygon elements.
//
// "关联数据" (associate data) names the layer's feature source on its node;
// "删除关联" (remove association) takes the name away again. The value
// "DataSource" is this module's own: the library writes only "STATE" and
// "CheckChange", the host only names of its own prefix.
class CVectorLayer : public VESK::CGeo2DBaseLayer {
public:
    CVectorLayer(const std::string& name, const std::string& guid);

    // The other overloads stay the base layer's.
    using CGeo2DBaseLayer::ReltLayer;
    // Called by the base layer's onExecute on "关联数据", on the host's
    // user-interface thread, once the layer is bound: 1 when the source is
    // named on the node, 0 when the node refused the value.
    long ReltLayer() override;
    // Called likewise on "删除关联": takes the name away; always 1.
    long DelRelt() override;
};

// A layer of imagery or gridded data: it holds no layers and no elements,
// so its add dialogs list nothing to choose.
class CRasterLayer : public VESK::CGeo2DBaseLayer {
public:
    CRasterLayer(const std::string& name, const std::string& guid);
};

// A layer of text labels: label elements only, no layers beneath it.
class CAnnotationLayer : public VESK::CGeo2DBaseLayer {
public:
    CAnnotationLayer(const std::string& name, const std::string& guid);
};

}  // namespace geo2d::examples
