// CGeo2DBaseLayer: the layer container of the 2D layer tree, exported whole
// so that other modules derive their own layer types from it.
//
// A layer is a host Container (the host owns it and its children, and keeps
// its name, GUID, parent, display name and visibility), a kernel message
// listener, and the holder of one node handle (m_node) that binds it to its
// node in the workspace store. Destroying a layer destroys the handle, never
// the node. The two manager pointers are borrowed from the host workspace,
// filled on first use and never freed.
//
// Every entry is called by the host on its user-interface thread. Commands
// reach the layer through onExecute with the picked menu caption; the layer
// calls its own operations through its table of virtual operations, so a
// derived type's versions run. Results: 1 done, 0 not done.
//
// The order of the virtual operations below is part of the exported
// interface: modules built against this header rely on it.
#pragma once

#include <string>

#include "kernel/MessageKernel.h"
#include "mfc/afxstr.h"
#include "plugin/Geo2DExport.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace VESK {

class CGeo2DBaseElement;

class GEO2D_EXPORT CGeo2DBaseLayer : public Container, public ORVANE_VESK_KERNEL::CMessageListenerBase {
public:
    // name: the container's name; guid: the GUID text of its type, which is
    // also the class name the layer reports.
    CGeo2DBaseLayer(const std::string& name, const std::string& guid);
    // A copy shares the managers and holds a copy of the node handle.
    CGeo2DBaseLayer(const CGeo2DBaseLayer& other);
    CGeo2DBaseLayer& operator=(const CGeo2DBaseLayer& other);
    ~CGeo2DBaseLayer() override;

    // Writes the state to the bound node, then lets the host apply it (with
    // second true, to every descendant container).
    void setVisible(bool visible, bool second) override;

    // Hooks for derived types; the base does nothing and returns 1.
    virtual long ReltLayer(char* data);
    virtual long ReltLayer();
    virtual long BeforeDelRelt();
    virtual long DelRelt();
    virtual long BeforeAddLayer();
    virtual long BeforeDelLayer();
    virtual long BeforeAddElement();
    virtual long BeforeDelElement(CGeo2DBaseElement* element);
    // The bound node; owned by the layer, valid for the layer's life.
    virtual CPxNode* getCPxNode();
    // Binds the layer to node (a copy of the handle); returns true.
    virtual bool setCPxNode(CPxNode& node);
    // Hooks for derived types; the base does nothing and returns true.
    virtual bool load(CPxNode& node);
    virtual bool save(CPxNode& node);
    // Asks for a type and a name and creates a child layer: 1 when created.
    virtual long AddLayer();
    // Asks for confirmation, then removes the layer's node and the layer
    // (on the root: all child layers and their nodes). 1 when carried out.
    virtual long DelLayer(int confirm);
    // Asks for a type and a name and creates an attached element.
    virtual long AddElement();
    // Hands the deletion to the element: its DelteElement(confirm).
    virtual long DelElement(CGeo2DBaseElement* element, int confirm);

    // Menu: ten items appended to the root group (which is not emptied).
    void onExecute(const std::string& name, unsigned int value, long param) override;
    void registerFunctions() override;

    // Kernel messages: ignored; returns 1.
    using ORVANE_VESK_KERNEL::CMessageListenerBase::OnNotifyMessage;
    long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) override;

    // Announces a child about to be added: MSG_CONTAINER_NODE_INFO to all
    // listeners with this layer's store path and the child's name.
    void setContainerNodeInfo(CString& name);

protected:
    CPxNode m_node;
    ContainerManager* m_pLayerManager;
    ElementManager* m_pElementManager;

private:
    bool onCreateContainer(std::string& name, std::string& type, std::string& objectName);
    bool onCreateElement(std::string& name, std::string& type, std::string& objectName);
};

}  // namespace VESK
