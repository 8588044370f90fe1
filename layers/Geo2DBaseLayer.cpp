// The base layer: construction, node binding, the hooks, the ten-item menu
// and its dispatch, visibility and the rename command. Adding and deleting
// children lives in Geo2DBaseLayerChildren.cpp.
#include "layers/Geo2DBaseLayer.h"

#include "dialogs/DialogChangeName.h"
#include "mfc/afxwin.h"
#include "nodestore/NodeUrl.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DMenuItems.h"

namespace VESK {

namespace {

// The layer's menu, in the order the user sees it.
const Geo2DMenuItem LAYER_MENU[] = {
    {FUNCTION_ITEM_COMMAND, &FUNC_LAYER_OPEN},  {FUNCTION_ITEM_COMMAND, &FUNC_LAYER_CLOSE},
    {FUNCTION_ITEM_COMMAND, &FUNC_SET_ACTIVE},  {FUNCTION_ITEM_COMMAND, &FUNC_RELT_DATA},
    {FUNCTION_ITEM_COMMAND, &FUNC_DEL_RELT},    {FUNCTION_ITEM_COMMAND, &FUNC_ADD_LAYER},
    {FUNCTION_ITEM_COMMAND, &FUNC_ADD_NODE},    {FUNCTION_ITEM_SEPARATOR, &FUNC_SEPARATOR1},
    {FUNCTION_ITEM_COMMAND, &FUNC_RENAME},      {FUNCTION_ITEM_COMMAND, &FUNC_DEL_LAYER},
};

}  // namespace

CGeo2DBaseLayer::CGeo2DBaseLayer(const std::string& name, const std::string& guid)
    : Container(name, guid), CMessageListenerBase(), m_node() {
    setClassName(GUID_BASE_LAYER);
    m_pLayerManager = nullptr;
    m_pElementManager = nullptr;
    // The type's own GUID is the class name the layer reports from now on.
    setClassName(guid);
}

CGeo2DBaseLayer::CGeo2DBaseLayer(const CGeo2DBaseLayer& other) = default;

CGeo2DBaseLayer& CGeo2DBaseLayer::operator=(const CGeo2DBaseLayer& other) = default;

CGeo2DBaseLayer::~CGeo2DBaseLayer() = default;

void CGeo2DBaseLayer::setVisible(bool visible, bool second) {
    // The store is written before the host is told; a node without an "rpk"
    // URL keeps no state, and the host's change goes ahead regardless.
    WriteNodeState(m_node, visible);
    Container::setVisible(visible, second);
}

long CGeo2DBaseLayer::ReltLayer(char*) { return 1; }
long CGeo2DBaseLayer::ReltLayer() { return 1; }
long CGeo2DBaseLayer::BeforeDelRelt() { return 1; }
long CGeo2DBaseLayer::DelRelt() { return 1; }
long CGeo2DBaseLayer::BeforeAddLayer() { return 1; }
long CGeo2DBaseLayer::BeforeDelLayer() { return 1; }
long CGeo2DBaseLayer::BeforeAddElement() { return 1; }
long CGeo2DBaseLayer::BeforeDelElement(CGeo2DBaseElement*) { return 1; }

CPxNode* CGeo2DBaseLayer::getCPxNode() { return &m_node; }

bool CGeo2DBaseLayer::setCPxNode(CPxNode& node) {
    m_node = node;
    return true;
}

bool CGeo2DBaseLayer::load(CPxNode&) { return true; }
bool CGeo2DBaseLayer::save(CPxNode&) { return true; }

void CGeo2DBaseLayer::registerFunctions() {
    AppendMenuItems(*getRootItem(), LAYER_MENU);
}

// The first name that matches wins. Every operation is reached through the
// table of virtual operations, and nothing of the layer is touched after it
// returns: "删除图层" may have destroyed the layer.
void CGeo2DBaseLayer::onExecute(const std::string& name, unsigned int, long) {
    if (name == FUNC_LAYER_OPEN) {
        setVisible(true, true);
    } else if (name == FUNC_LAYER_CLOSE) {
        setVisible(false, true);
    } else if (name == FUNC_ADD_LAYER) {
        AddLayer();
    } else if (name == FUNC_DEL_LAYER) {
        DelLayer(1);
    } else if (name == FUNC_ADD_NODE) {
        AddElement();
    } else if (name == FUNC_RELT_DATA) {
        ReltLayer();
    } else if (name == FUNC_DEL_RELT) {
        DelRelt();
    } else if (name == FUNC_SET_ACTIVE) {
        // The host may keep a container outside any manager: then there
        // is nothing to make it active in.
        if (m_pContainerManager != nullptr) m_pContainerManager->setActiveContainer(this);
    } else if (name == FUNC_RENAME) {
        RenameNodeAlias(m_node);
    }
}

long CGeo2DBaseLayer::OnNotifyMessage(long, UINT_PTR, LONG_PTR) { return 1; }

}  // namespace VESK
