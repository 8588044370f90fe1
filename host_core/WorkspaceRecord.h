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
//   host:id       the short id the hosts show, kept so that ids stay the
//                 same from one session to the next
// The root's node keeps, besides, the module of each type its objects were
// made of (host:module:{GUID}, see TypeModules.h).
// The parent is the node's parent; the order is the sub-nodes' order, which
// the store keeps (children and elements are told apart by host:kind, each
// kind in its own order). The alias lives in the node itself.
//
// WorkspaceRecorder writes these values as the tree changes, one object at a
// time, from the workspace's tree notifications: adding an object writes its
// own node and nothing else, whatever the size of the tree.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "NodeBinder.h"
#include "ObjectIndex.h"
#include "TypeModules.h"
#include "platform/nodestore/StoreRows.h"
#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace geo2d::host {

extern const char* const kValueKind;
extern const char* const kValueType;
extern const char* const kValueObject;
extern const char* const kValueDisplay;
extern const char* const kValueVisible;
extern const char* const kValueId;
// The name of the layer root's node under the store's top node (and the
// root's own name).
extern const char* const kRootNodeName;

class WorkspaceRecorder : public VESK::TreeObserver {
public:
    explicit WorkspaceRecorder(const ObjectIndex& index) : m_index(index) {}
    WorkspaceRecorder(const WorkspaceRecorder&) = delete;
    WorkspaceRecorder& operator=(const WorkspaceRecorder&) = delete;

    // Writes every host value of one object to its node (the root at start).
    static void RecordAll(VESK::PluginBase* object, const char* kind, int id);

    // Objects added since the last call that have no node to be kept in
    // (display names, CP936), for the host's warning.
    std::vector<std::string> TakeUnbound();
    // Where the module of each new object's type is kept (borrowed; null
    // keeps none).
    void RecordModules(TypeModules* modules) { m_pModules = modules; }

    void onChildCreated(VESK::Container* parent, VESK::Container* child) override;
    void onElementAttached(VESK::Container* parent, VESK::Element* element) override;
    void onDisplayNameChanged(VESK::PluginBase* object) override;
    void onVisibilityChanged(VESK::PluginBase* object) override;

private:
    void Added(VESK::PluginBase* object, const char* kind);

    const ObjectIndex& m_index;
    std::vector<std::string> m_unbound;
    TypeModules* m_pModules = nullptr;
};

// Reopening: the host's records checked, and the tree built again, from the
// rows of the store read once (platform/nodestore/StoreRows.h), in tree order
// with an explicit stack: no lookups of single nodes and no recursion,
// whatever the shape of the tree.
//
// A workspace is opened whole or not at all: every problem of the store's
// rows and of the host's records below the root's node is found, and nothing
// is kept when there is one. The rows may be taken as they come
// (StoreRows.h): each record is then checked, in tree order, once all six of
// its host values have come (the store keeps one value of a name per node,
// so no later row can change it), and its object may be built while the
// rows are still read; the host takes the tree down again when a problem
// turns up later. Objects whose type no loaded module
// provides are no problem: they stay in the store untouched, not shown, with
// everything below them, and are reported as warnings.
//
// The loader borrows the tree (and through it the rows) for its whole life;
// the objects it builds belong to the host framework. Called on the host's
// one thread while the host opens.
// An object the workspace keeps but does not show (its type is not loaded),
// with everything below it.
struct HiddenObject {
    CPxNode node;
    // The type GUID of the node's own record.
    std::string type;
    size_t objects = 0;
};

class WorkspaceLoader {
public:
    static constexpr size_t kNone = geo2d::nodestore::StoreTree::kNone;
    // Told how far building has come: objects built of all there are.
    using Progress = std::function<void(size_t built, size_t total)>;

    // tree must outlive the loader; rootName names the root's node under the
    // store's top node. A finished tree (StoreTree::Finished) is checked
    // whole here; one whose values come later has its records filled by
    // TakeValues, checked by CheckArrived, and finished by Finish.
    WorkspaceLoader(const geo2d::nodestore::StoreTree& tree, const std::string& rootName);
    WorkspaceLoader(const WorkspaceLoader&) = delete;
    WorkspaceLoader& operator=(const WorkspaceLoader&) = delete;

    // The tree's values before end are placed (StoreTree::PlaceValues): each
    // host value goes into its node's record.
    void TakeValues(size_t end);
    // Checks, in tree order, the records that are whole, as long as neither
    // the tree nor a record has shown a problem.
    void CheckArrived();
    // The tree is finished: every record not checked yet is, and Problems
    // is complete.
    void Finish();
    // Nothing found wrong so far, by the tree or the records.
    bool SoundSoFar() const { return m_problems.empty() && m_tree.Problems().empty(); }
    // Positions of the tree order checked so far (the root's node first).
    size_t Checked() const { return m_nChecked; }

    // The store's problems, then the records' (CP936); empty when sound.
    const std::vector<std::string>& Problems() const { return m_problems; }
    const geo2d::nodestore::StoreTree& Tree() const { return m_tree; }
    // The root's node; kNone in a store that holds its top node alone (a
    // fresh workspace).
    size_t RootNode() const { return m_nRoot; }
    // The objects recorded below the root's node.
    size_t ObjectCount() const { return m_order.empty() ? 0 : m_order.size() - 1; }
    // True for a node with a sound record of a layer or an element (checked
    // below the root's node and below detached nodes), wherever it sits.
    bool Placeable(size_t node) const { return m_records[node].sound; }
    bool IsLayer(size_t node) const { return m_records[node].layer; }
    // A host value of the node (host:kind...), or null.
    const std::string* RecordValue(size_t node, const char* key) const;

    // Builds every object below root from a sound workspace (no Problems),
    // bound to its node of the store mounted as storeName, with its display
    // name, visibility and kept id, in the recorded order; writes nothing.
    // Returns the number of objects built; warnings (CP936) name each
    // object whose type no loaded module provides, and hidden gets it.
    size_t Build(VESK::Container* root, const std::string& storeName, VESK::ElementManager* elements,
                 ObjectIndex& index, std::vector<std::string>* warnings, std::vector<HiddenObject>* hidden,
                 const Progress& progress) const;

    // The same in pieces, while the rows come: what building keeps from one
    // piece to the next, set up by StartBuilding.
    struct Building {
        VESK::Container* root = nullptr;
        std::string storeName;
        VESK::ElementManager* elements = nullptr;
        ObjectIndex* index = nullptr;
        std::vector<std::string>* warnings = nullptr;
        std::vector<HiddenObject>* hidden = nullptr;
        std::vector<VESK::Container*> containers;
        std::vector<char> skipped;
        // The next position of the tree order to build.
        size_t next = 1;
        size_t built = 0;
    };
    void StartBuilding(Building& building) const;
    // Builds the objects checked so far and not built yet, while nothing was
    // found wrong; once Finish found nothing, that is every object left.
    void BuildChecked(Building& building, const Progress& progress) const;
    // The same for the subtrees of some nodes below the root's node (an
    // undo bringing them back), each place a node and the object of its
    // parent's node: the node's object is built under that object, last
    // among its kind, with everything below it.
    size_t BuildSubtrees(const std::vector<std::pair<size_t, VESK::Container*>>& places, const std::string& storeName,
                         VESK::ElementManager* elements, ObjectIndex& index, std::vector<std::string>* warnings,
                         std::vector<HiddenObject>* hidden) const;

    // The host values of one node, pointing into the rows the tree borrows.
    struct HostRecord {
        const std::string* kind = nullptr;
        const std::string* type = nullptr;
        const std::string* object = nullptr;
        const std::string* display = nullptr;
        const std::string* visible = nullptr;
        const std::string* id = nullptr;
        // The short id that id holds; -1 when it holds none.
        int keptId = -1;
        bool layer = false;
        bool sound = false;
    };

private:
    size_t BuildOne(size_t node, std::vector<VESK::Container*>& containers, std::vector<char>& skipped,
                    const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                    std::vector<std::string>* warnings, std::vector<HiddenObject>* hidden) const;
    void Restore(VESK::PluginBase* object, size_t node, const std::string& storeName, ObjectIndex& index) const;
    void Hide(size_t node, const std::string& storeName, std::vector<std::string>* warnings,
              std::vector<HiddenObject>* hidden) const;
    std::string Unprovided(size_t node, size_t below) const;

    void ReadRecord(size_t node);
    void TakeValue(HostRecord& record, const geo2d::nodestore::ValueRow& value) const;
    static bool Whole(const HostRecord& record);
    void CheckAt(size_t position);
    void CheckRecord(size_t node, size_t parent);
    void CheckRootPlace();
    void CheckRootRecord();
    std::string Where(size_t node) const;

    const geo2d::nodestore::StoreTree& m_tree;
    std::vector<std::string> m_problems;
    size_t m_nRoot = kNone;
    std::vector<HostRecord> m_records;
    // The root's node, then its subtree in tree order.
    std::vector<size_t> m_order;
    size_t m_nChecked = 0;
    size_t m_nTaken = 0;
    bool m_bFinished = false;
};

// A layer's or element's own visibility (true for anything else), as the
// store keeps it and whatever the layers above it are, and setting it
// without the library's override, which would write the node: for an
// object whose node holds its state already.
bool IsVisibleItself(VESK::PluginBase* object);
void RestoreVisibility(VESK::PluginBase* object, bool visible);
// True when a container above the object is hidden itself, so that a
// person does not see the object whatever its own state.
bool IsHiddenAbove(VESK::PluginBase* object);

// The short id kept in a host:id value; -1 when it holds none.
int KeptId(const std::string& value);

}  // namespace geo2d::host
