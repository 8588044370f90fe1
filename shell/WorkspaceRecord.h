// What the host keeps in each node of the workspace store so that it can
// build the same tree again when the workspace is reopened.
//
// Every layer and element of the 2D tree is bound to a node (the node binder
// creates it under the parent's node when the object is added). Beside the
// library's own values ("STATE", "CheckChange") and anything a module keeps,
// the host writes these values, all named with the prefix "host:", which the
// library never writes and modules are asked to leave alone:
//   host:kind     "root", "layer" or "element"
//   host:type     the type GUID, under which the factory is found again
//   host:object   the object name (what the factory was asked to create)
//   host:display  the display name
//   host:visible  "1" or "0", the host's visibility
//   host:id       the short id the shell shows, kept so that ids stay the
//                 same from one session to the next
// The parent is the node's parent; the order is the sub-nodes' order, which
// the store keeps (children and elements are told apart by host:kind, each
// kind in its own order). The alias lives in the node itself.
//
// WorkspaceRecorder writes these values as the tree changes, one object at a
// time, from the workspace's tree notifications: adding an object writes its
// own node and nothing else, whatever the size of the tree.
#pragma once

#include <string>
#include <vector>

#include "NodeBinder.h"
#include "ObjectIndex.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace geo2d::shell {

extern const char* const kValueKind;
extern const char* const kValueType;
extern const char* const kValueObject;
extern const char* const kValueDisplay;
extern const char* const kValueVisible;
extern const char* const kValueId;

class WorkspaceRecorder : public VESK::TreeObserver {
public:
    explicit WorkspaceRecorder(const ObjectIndex& index) : m_index(index) {}
    WorkspaceRecorder(const WorkspaceRecorder&) = delete;
    WorkspaceRecorder& operator=(const WorkspaceRecorder&) = delete;

    // Writes every host value of one object to its node (the root at start).
    static void RecordAll(VESK::PluginBase* object, const char* kind, int id);

    // Objects added since the last call that have no node to be kept in
    // (UTF-8 display names), for the shell's warning.
    std::vector<std::string> TakeUnbound();

    void onChildCreated(VESK::Container* parent, VESK::Container* child) override;
    void onElementAttached(VESK::Container* parent, VESK::Element* element) override;
    void onDisplayNameChanged(VESK::PluginBase* object) override;
    void onVisibilityChanged(VESK::PluginBase* object) override;

private:
    void Added(VESK::PluginBase* object, const char* kind);

    const ObjectIndex& m_index;
    std::vector<std::string> m_unbound;
};

// Rebuilds the tree below root from root's node: every sub-node the host
// recorded becomes its layer or element again, bound to that node, with its
// display name and visibility, in the recorded order. Nothing is written to
// the store; the objects get their kept short ids in index. A node whose type no loaded module provides is left in the store
// untouched and reported in *warnings (UTF-8), with everything below it.
// Returns the number of objects built.
size_t RebuildTree(VESK::Container* root, CPxNode& rootNode, VESK::ElementManager* elements, ObjectIndex& index,
                   std::vector<std::string>* warnings);
// The same for one recorded node: its object is built under parent (last
// among its kind) with everything below it. Null when the node records no
// object or its type is not provided (then in *warnings).
VESK::PluginBase* RebuildSubtree(VESK::Container* parent, CPxNode& node, VESK::ElementManager* elements,
                                 ObjectIndex& index, std::vector<std::string>* warnings);
// The short id kept in a node; -1 when none is.
int KeptId(CPxNode& node);

}  // namespace geo2d::shell
