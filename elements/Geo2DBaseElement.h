// CGeo2DBaseElement: the element of the 2D layer tree, exported whole as the
// base of element types of other modules.
//
// An element is a host Element (created and owned by the host's element
// manager, attached to a layer by the layer), a kernel message listener, and
// the holder of one node handle (m_node) binding it to its node in the
// workspace store. Destroying an element destroys the handle, never the node,
// and does not detach it from the store.
//
// Every entry is called by the host on its user-interface thread. The order
// of the virtual operations below is part of the exported interface.
#pragma once

#include <string>

#include "kernel/MessageKernel.h"
#include "plugin/Geo2DExport.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace VESK {

class GEO2D_EXPORT CGeo2DBaseElement : public Element, public ORVANE_VESK_KERNEL::CMessageListenerBase {
public:
    // name: the element's name; guid: the GUID text of its type, which is
    // also the class name the element reports.
    CGeo2DBaseElement(const std::string& name, const std::string& guid);
    CGeo2DBaseElement(const CGeo2DBaseElement& other);
    CGeo2DBaseElement& operator=(const CGeo2DBaseElement& other);
    ~CGeo2DBaseElement() override;

    // Writes the state to the bound node, then to the host.
    void setVisible(bool visible) override;

    // Hooks for derived types; the base does nothing (and returns 1).
    virtual void DoCommand(unsigned int command, unsigned int value, long param);
    virtual long ReltElement(char* data);
    virtual long ReltElement();
    virtual long BeforeDelRelt();
    virtual long DelRelt();
    virtual long DispElement(IDisplay* display);
    // The bound node; owned by the element, never null.
    virtual CPxNode* getCPxNode();
    // Binds the element to node (a copy of the handle); returns true.
    virtual bool setCPxNode(CPxNode& node);
    // Hooks for derived types; the base does nothing and returns true.
    using Element::load;
    using Element::save;
    virtual bool load(CPxNode& node);
    virtual bool save(CPxNode& node);
    // Deletes the element: asks first when confirm is not 0, removes its node
    // from the workspace store, then has its layer detach it (the host may
    // destroy it there). 1 when detached, 0 when nothing was done.
    virtual long DelteElement(int confirm);

    // Menu: empties the root group, then appends seven items.
    void onExecute(const std::string& command, unsigned int value, long param) override;
    void registerFunctions() override;

    // Kernel messages: ignored; returns 1.
    using ORVANE_VESK_KERNEL::CMessageListenerBase::OnNotifyMessage;
    long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) override;

protected:
    CPxNode m_node;
};

}  // namespace VESK
