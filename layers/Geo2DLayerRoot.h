// CGeo2DLayerRoot: the top container of a 2D layer tree, built by the root
// factory, one per request of the host. It is a base layer with a menu of its
// own (create a data layer, show, hide or delete all data layers, rename) and
// the exclusive owner of the listener that answers the visible-elements
// query: created in the constructor, deleted in the destructor. A copied or
// assigned root has a listener of its own, so two roots never share one.
//
// Every other operation is the base layer's: AddLayer and DelLayer act on the
// root (DelLayer recognises it by its GUID and removes all its layers while
// the root stays). User-interface thread only.
#pragma once

#include <string>

#include "layers/Geo2DBaseLayer.h"
#include "plugin/Geo2DExport.h"

class CGeo2dBaseMsgObj;

namespace VESK {

class GEO2D_EXPORT CGeo2DLayerRoot : public CGeo2DBaseLayer {
public:
    // name: the instance name; guid: the root type's GUID (the factory passes
    // GUID_LAYER_ROOT).
    CGeo2DLayerRoot(const std::string& name, const std::string& guid);
    CGeo2DLayerRoot(const CGeo2DLayerRoot& other);
    // Copies the base layer part; the root keeps its own listener.
    CGeo2DLayerRoot& operator=(const CGeo2DLayerRoot& other);
    ~CGeo2DLayerRoot() override;

    // The root's four commands; any other name goes to the base layer's
    // onExecute with value and param.
    void onExecute(const std::string& name, unsigned int value, long param) override;
    // Six items appended to the root group (which is not emptied).
    void registerFunctions() override;

protected:
    // Owned; null only when it could not be created (then the root answers
    // no visible-elements query).
    CGeo2dBaseMsgObj* m_pMsgObj;
};

}  // namespace VESK
