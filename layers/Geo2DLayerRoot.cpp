// The layer root: its menu, its commands and its listener.
#include "layers/Geo2DLayerRoot.h"

#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DMenuItems.h"
#include "plugin/Geo2dBaseMsgObj.h"

namespace VESK {

namespace {

// Offers the root's commands as menu items and turns the chosen name back into a call on the
// root's virtual operations. The table holds addresses of the shared name strings, and onExecute
// compares by value with the same strings. A command added here therefore needs a branch there or
// in the base layer, which is where FUNC_RENAME goes.
const Geo2DMenuItem ROOT_MENU[] = {
    {FUNCTION_ITEM_COMMAND, &FUNC_RENAME},          {FUNCTION_ITEM_COMMAND, &FUNC_CREATE_DATA_LAYER},
    {FUNCTION_ITEM_COMMAND, &FUNC_SHOW_ALL_LAYERS}, {FUNCTION_ITEM_COMMAND, &FUNC_HIDE_ALL_LAYERS},
    {FUNCTION_ITEM_SEPARATOR, &FUNC_SEPARATOR1},    {FUNCTION_ITEM_COMMAND, &FUNC_DEL_ALL_LAYERS},
};

}  // namespace

CGeo2DLayerRoot::CGeo2DLayerRoot(const std::string& name, const std::string& guid)
    : CGeo2DBaseLayer(name, guid), m_pMsgObj(new CGeo2dBaseMsgObj()) {}

// A memberwise copy would share the pointer, and both destructors would delete it.
CGeo2DLayerRoot::CGeo2DLayerRoot(const CGeo2DLayerRoot& other) : CGeo2DBaseLayer(other), m_pMsgObj(new CGeo2dBaseMsgObj()) {}

CGeo2DLayerRoot& CGeo2DLayerRoot::operator=(const CGeo2DLayerRoot& other) {
    // m_pMsgObj stays out of the assignment: overwriting it would leak this root's listener.
    CGeo2DBaseLayer::operator=(other);
    return *this;
}

CGeo2DLayerRoot::~CGeo2DLayerRoot() {
    delete m_pMsgObj;
    m_pMsgObj = nullptr;
}

void CGeo2DLayerRoot::registerFunctions() {
    AppendMenuItems(*getRootItem(), ROOT_MENU);
}

// As in the base layer, nothing of the root is touched after the called
// operation returns.
void CGeo2DLayerRoot::onExecute(const std::string& name, unsigned int value, long param) {
    if (name == FUNC_CREATE_DATA_LAYER) {
        AddLayer();
    } else if (name == FUNC_SHOW_ALL_LAYERS) {
        setVisible(true, true);
    } else if (name == FUNC_HIDE_ALL_LAYERS) {
        setVisible(false, true);
    } else if (name == FUNC_DEL_ALL_LAYERS) {
        // The 1 makes DelLayer ask first; answering No leaves the tree unchanged.
        DelLayer(1);
    } else {
        CGeo2DBaseLayer::onExecute(name, value, param);
    }
}

}  // namespace VESK
