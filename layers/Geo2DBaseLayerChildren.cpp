// How a layer grows and shrinks the tree: adding child layers and elements
// through the add dialogs, announcing each new child to the host before it
// exists, and deleting a layer (or, on the root, all its layers) with the
// store nodes first and the tree afterwards.
//
// The library binds no store node to a child it adds: it announces the
// child's name and this layer's store path with MSG_CONTAINER_NODE_INFO, and
// the host's own listener of that message creates and binds the child's node.
#include "layers/Geo2DBaseLayer.h"

#include "dialogs/AddContainerDialog.h"
#include "dialogs/AddElmDialog.h"
#include "elements/Geo2DBaseElement.h"
#include "mfc/afxwin.h"
#include "nodestore/NodeUrl.h"
#include "plugin/Geo2DConstants.h"

namespace VESK {

namespace {

// The factory registered under guid, or null when there is no registry or
// nothing is registered under it.
ContainerFactory* FindFactory(const std::string& guid) {
    ContainerCreator* creator = ContainerCreator::getSingletonPtr();
    return creator != nullptr ? creator->getFactory(guid) : nullptr;
}

ContainerManager* FindLayerManager() {
    Workspace* workspace = Workspace::getSingletonPtr();
    return workspace != nullptr ? workspace->getContainerManager(NAME_2D_LAYER_MANAGER) : nullptr;
}

ElementManager* FindDefaultElementManager() {
    Workspace* workspace = Workspace::getSingletonPtr();
    return workspace != nullptr ? workspace->getDefaultElementManager() : nullptr;
}

}  // namespace

long CGeo2DBaseLayer::AddLayer() {
    if (m_pLayerManager == nullptr) m_pLayerManager = FindLayerManager();
    if (m_pLayerManager == nullptr) return 0;

    std::string name;
    std::string type;
    std::string objectName;
    if (!onCreateContainer(name, type, objectName)) return 0;

    CString announced(name.c_str());
    setContainerNodeInfo(announced);
    // An announcement that is followed by no child is not taken back: the
    // next announcement replaces it at the host.
    Container* child = createChild(objectName, type);
    if (child == nullptr) return 0;
    child->setDisplayName(name);
    return 1;
}

// Without a factory under this layer's GUID, or without its child filter,
// no dialog is shown and nothing can be added.
bool CGeo2DBaseLayer::onCreateContainer(std::string& name, std::string& type, std::string& objectName) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CAddContainerDialog dialog(m_pLayerManager, nullptr);
    ContainerFactory* factory = FindFactory(getGUID());
    if (factory == nullptr) return false;
    dialog.m_pFilter = factory->getContainerChildSupportFilter();
    if (dialog.m_pFilter == nullptr) return false;

    if (dialog.DoModal() != IDOK) return false;
    name = dialog.m_strName;
    type = dialog.m_strType;
    objectName = dialog.m_strObjectName;
    return true;
}

// Both texts are locals of this call: listeners read or copy them during the
// delivery, which ends before PostMessageA returns.
void CGeo2DBaseLayer::setContainerNodeInfo(CString& name) {
    std::string childName(name.GetString());
    CString path;
    m_node.GetPxPath(path);
    ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                   MSG_CONTAINER_NODE_INFO, reinterpret_cast<UINT_PTR>(&path),
                                                   reinterpret_cast<LONG_PTR>(&childName));
}

// confirm 0 deletes without asking, as an element's deletion does; every
// menu of the library passes 1. Only an explicit Yes deletes: a box that
// could not be shown answers neither Yes nor No and changes nothing.
long CGeo2DBaseLayer::DelLayer(int confirm) {
    if (confirm != 0 &&
        MessageBoxA(GetActiveWindow(), "确实要删除吗？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return 0;
    }
    CString path;
    m_node.GetPxPath(path);

    // The root stays, with its own node; its layers and their nodes go.
    if (getGUID() == GUID_LAYER_ROOT) {
        RemoveWorkspaceNodes(&m_node, path, SubNodes);
        removeAllChild(true);
        return 1;
    }

    Container* parent = getParent();
    if (parent == nullptr) return 0;
    // An unbound layer has no node of its own: its empty path would name the
    // store's top node, so the store is left alone.
    if (path.GetLength() > 0) RemoveWorkspaceNodes(&m_node, path, ByPath);
    // The host may destroy this layer inside the call: nothing of it is
    // touched afterwards.
    parent->removeAllChild(this, true);
    return 1;
}

long CGeo2DBaseLayer::AddElement() {
    if (m_pLayerManager == nullptr) m_pLayerManager = FindLayerManager();
    if (m_pLayerManager == nullptr) return 0;
    if (m_pElementManager == nullptr) m_pElementManager = FindDefaultElementManager();
    if (m_pElementManager == nullptr) return 0;

    std::string name;
    std::string type;
    std::string objectName;
    if (!onCreateElement(name, type, objectName)) return 0;

    CString announced(name.c_str());
    setContainerNodeInfo(announced);
    // The workspace is asked again: the manager kept may have gone since.
    ElementManager* manager = FindDefaultElementManager();
    if (manager == nullptr) return 0;
    Element* element = manager->createElement(objectName, type);
    if (element == nullptr) return 0;
    element->setDisplayName(name);
    attachObject(element);
    return 1;
}

// Without a factory under this layer's GUID, or without its element filter,
// no dialog is shown and nothing can be added.
bool CGeo2DBaseLayer::onCreateElement(std::string& name, std::string& type, std::string& objectName) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CAddElmDialog dialog(nullptr, nullptr);
    ContainerFactory* factory = FindFactory(getGUID());
    if (factory == nullptr) return false;
    dialog.m_pFilter = factory->getElementSupportFilter();
    if (dialog.m_pFilter == nullptr) return false;
    dialog.m_pElementManager = m_pElementManager;

    if (dialog.DoModal() != IDOK) return false;
    name = dialog.m_strName;
    type = dialog.m_strType;
    objectName = dialog.m_strObjectName;
    return true;
}

// The element detaches itself from its own layer, which need not be this one.
long CGeo2DBaseLayer::DelElement(CGeo2DBaseElement* element, int confirm) {
    if (element == nullptr) return 0;
    return element->DelteElement(confirm);
}

}  // namespace VESK
