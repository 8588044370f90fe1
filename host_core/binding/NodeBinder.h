// NodeBinder: the stand-in host's binding of store nodes to the layers and
// elements that a 2D layer adds. This is host behaviour, not the library's:
// a layer only announces a child (MSG_CONTAINER_NODE_INFO, with its own store
// path and the child's name, before the child exists), and the host gives the
// child its node.
//
// How it binds: on the announcement the binder records the announcing
// layer's store path and the announced name. The next change of the tree
// (the child created under a container, or an element attached to one) uses
// that record up. When the change happens under the announcing layer (its
// node has the recorded path), the binder creates a sub-node of that layer's
// node, sets its alias to the announced name and binds it through the child's
// setCPxNode. The node's own name is the announced name with every '/'
// replaced by '_' (the store does not allow '/' in a name; an empty name
// becomes "_"); when a sibling has that name already, the first free of
// "name#2", "name#3", ... is taken, as the host's managers do with taken
// names, at about the cost of a name of its own. A change under any other
// container, an unbound announcing layer, or a child that is not a layer or
// element of the 2D tree is left unbound.
//
// Other host observers that want to store more in the node (type, object
// name, order) register with the workspace after the binder: they are told
// after it, when the node is bound already.
//
// Lifetime: construct after the workspace and destroy before it. The binder
// receives kernel messages for its whole life. Every call comes on the host's
// user-interface thread; nothing is locked.
#pragma once

#include <string>

#include "kernel/MessageKernel.h"
#include "mfc/afxstr.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

// The node a layer or element of the 2D tree is bound to; null for any other
// object and for an unbound one. The object owns the handle.
CPxNode* BoundNodeOf(VESK::PluginBase* object);

class NodeBinder : public ORVANE_VESK_KERNEL::CMessageListenerBase, public VESK::TreeObserver {
public:
    // Registers with the workspace's tree observers. storeName: the store the
    // announced paths belong to, the workspace store ("_PxWorkSpace").
    NodeBinder(VESK::Workspace& workspace, const std::string& storeName);
    NodeBinder(const NodeBinder&) = delete;
    NodeBinder& operator=(const NodeBinder&) = delete;
    ~NodeBinder() override;

    // BoundNodeOf(object), for those who hold the binder.
    CPxNode* nodeOf(VESK::PluginBase* object) const { return BoundNodeOf(object); }

    // Records MSG_CONTAINER_NODE_INFO; ignores every other message. Returns 1.
    using ORVANE_VESK_KERNEL::CMessageListenerBase::OnNotifyMessage;
    long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) override;

    void onChildCreated(VESK::Container* parent, VESK::Container* child) override;
    void onElementAttached(VESK::Container* parent, VESK::Element* element) override;

private:
    bool takeAnnouncement();
    // Creates the announced node under parent's node; false when parent is
    // not the announcing layer or the store refused.
    bool createAnnouncedNode(VESK::Container* parent, CPxNode& node);

    VESK::Workspace& m_workspace;
    std::string m_strStoreName;
    bool m_bAnnounced = false;
    CString m_strAnnouncedPath;
    std::string m_strAnnouncedName;
};
