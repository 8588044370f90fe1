// The tree brought in line with the store where changes touched it, after
// an undo, a redo or a move; see TreeFollower.h.
#include "TreeFollower.h"

#include <map>
#include <set>
#include <utility>

#include "NodeBinder.h"
#include "platform/nodestore/NodeStore.h"

namespace geo2d::host {
namespace {

using nodestore::kNoNode;
using nodestore::kWorkspaceStore;
using nodestore::NodeId;
using nodestore::NodeStoreBackend;

std::string ValueOf(NodeStoreBackend& store, NodeId node, const char* key) {
    std::string value;
    return store.GetValue(node, key, value) ? value : std::string();
}

// The node's store path (CP936), for messages.
std::string PathOf(NodeStoreBackend& store, NodeId node) {
    std::string path;
    NodeId parent = kNoNode;
    std::string name;
    for (int depth = 0; depth < 4096 && node != store.TopNode() && store.GetParentAndName(node, parent, name); ++depth) {
        path = "/" + name + path;
        node = parent;
    }
    return path.empty() ? "/" : path;
}

bool TypeIsProvided(const NodeFacts& facts) {
    if (facts.kind == "layer") {
        VESK::ContainerCreator* creator = VESK::ContainerCreator::getSingletonPtr();
        return creator && creator->getFactory(facts.type);
    }
    if (facts.kind == "element") {
        VESK::ElementCreator* creator = VESK::ElementCreator::getSingletonPtr();
        return creator && creator->getFactory(facts.type);
    }
    return true;
}

// A node whose object must be built again: there after the changes and not
// before, or there before and after but under another parent or as another
// object (kind, type or object name changed), which no object of the tree
// can follow in place. Nodes the changes did not touch are neither.
bool Inserted(const StoreFacts& before, const StoreFacts& after, NodeId node) {
    auto was = before.find(node), is = after.find(node);
    if (was == before.end() || is == after.end() || !is->second.exists) return false;
    const NodeFacts& old = was->second;
    const NodeFacts& now = is->second;
    return !old.exists || old.parent != now.parent || old.kind != now.kind || old.type != now.type ||
           old.object != now.object;
}

// Whether the node's old object leaves the tree: its node went, or it is
// built again.
bool Removed(const StoreFacts& before, const StoreFacts& after, NodeId node) {
    const NodeFacts& old = before.at(node);
    return old.exists && (!after.at(node).exists || Inserted(before, after, node));
}

// While the tree is rebuilt from the store, the index and the recorder
// stand aside: the objects take their kept ids, and nothing is written back
// into the nodes they come from.
class ObserversAside {
public:
    explicit ObserversAside(WorkspaceHost& host) : m_host(host), m_pWorkspace(VESK::Workspace::getSingletonPtr()) {
        if (!m_pWorkspace) return;
        m_pWorkspace->removeTreeObserver(&m_host.Index());
        m_pWorkspace->removeTreeObserver(&m_host.Recorder());
    }
    ObserversAside(const ObserversAside&) = delete;
    ObserversAside& operator=(const ObserversAside&) = delete;
    ~ObserversAside() {
        if (!m_pWorkspace) return;
        m_pWorkspace->addTreeObserver(&m_host.Index());
        m_pWorkspace->addTreeObserver(&m_host.Recorder());
    }

private:
    WorkspaceHost& m_host;
    VESK::Workspace* m_pWorkspace;
};

}  // namespace

NodeFacts ReadFacts(NodeStoreBackend& store, NodeId node) {
    NodeFacts facts;
    facts.exists = store.GetParentAndName(node, facts.parent, facts.name);
    if (!facts.exists) return facts;
    facts.kind = ValueOf(store, node, kValueKind);
    facts.type = ValueOf(store, node, kValueType);
    facts.object = ValueOf(store, node, kValueObject);
    facts.display = ValueOf(store, node, kValueDisplay);
    facts.visible = ValueOf(store, node, kValueVisible);
    facts.objectId = KeptId(ValueOf(store, node, kValueId));
    return facts;
}

StoreFacts ReadAllFacts(NodeStoreBackend& store, const std::vector<NodeId>& nodes) {
    StoreFacts facts;
    for (NodeId node : nodes) facts[node] = ReadFacts(store, node);
    return facts;
}

std::string MissingType(NodeStoreBackend& store, const StoreFacts& before, const StoreFacts& after) {
    for (const auto& [node, facts] : after) {
        if (!Inserted(before, after, node) || TypeIsProvided(facts)) continue;
        return u8"the " + facts.kind + u8" at \"" + PathOf(store, node) + u8"\" has the type " + facts.type +
               u8", which no loaded module provides";
    }
    return std::string();
}

std::string CheckBelowRoot(WorkspaceHost& host, NodeStoreBackend& store, CheckedWorkspace* reloaded) {
    CString rootName;
    CPxNode* rootNode = BoundNodeOf(host.Root());
    if (rootNode) rootNode->GetName(rootName);
    return CheckWorkspaceRows(store, rootName.str(), reloaded);
}

std::string CheckBranch(WorkspaceHost& host, NodeStoreBackend& store, NodeId node, CheckedWorkspace* reloaded) {
    CString rootName;
    CPxNode* rootNode = BoundNodeOf(host.Root());
    if (rootNode) rootNode->GetName(rootName);
    reloaded->loader.reset();
    reloaded->tree.reset();
    if (!store.ReadBranchRows(node, reloaded->rows)) return u8"the workspace cannot be read: " + store.LastError();
    return CheckRowsRead(rootName.str(), reloaded);
}


namespace {

// Brings the tree in line with the store where the applied changes touched
// it, from what the store said of those nodes before and after.
class TreeFollower {
public:
    TreeFollower(WorkspaceHost& host, NodeStoreBackend& store, const CheckedWorkspace& reloaded,
                 std::vector<std::string>* warnings)
        : m_host(host), m_store(store), m_reloaded(reloaded), m_warnings(warnings) {}

    void Follow(const StoreFacts& before, const StoreFacts& after) {
        for (const auto& [node, facts] : before)
            if (Removed(before, after, node)) Remove(facts);
        ObserversAside aside(m_host);
        Build(before, after);
        std::set<VESK::Container*> parents;
        for (const auto& [node, facts] : after) {
            if (!facts.exists || !before.at(node).exists || Inserted(before, after, node)) continue;
            Refresh(facts);
            if (auto* parent = dynamic_cast<VESK::Container*>(ObjectOf(ReadFacts(m_store, facts.parent))))
                parents.insert(parent);
        }
        // A node that changed in place may have changed its place among its
        // siblings too.
        for (VESK::Container* parent : parents) Reorder(parent);
    }

private:
    VESK::PluginBase* ObjectOf(const NodeFacts& facts) const {
        if (facts.objectId < 0) return nullptr;
        std::string ignored;
        return m_host.Index().Resolve(m_host.Root(), "#" + std::to_string(facts.objectId), &ignored);
    }

    // Through the host, as a deletion does; a subtree's objects go with it.
    void Remove(const NodeFacts& facts) {
        VESK::PluginBase* object = ObjectOf(facts);
        if (auto* container = dynamic_cast<VESK::Container*>(object)) {
            if (VESK::Container* parent = container->getParent()) parent->removeAllChild(container, true);
        } else if (auto* element = dynamic_cast<VESK::Element*>(object)) {
            if (VESK::Container* parent = element->getParentContainer()) parent->detachObject(element, true);
        }
    }

    // The objects of the nodes that came back, each subtree under the
    // object of its parent's node, built by the loader as reopening builds
    // them; then put in their recorded places. A node whose parent has no
    // object (not shown either) stays unshown, as at reopening.
    void Build(const StoreFacts& before, const StoreFacts& after) {
        if (!m_reloaded.loader) return;
        std::vector<std::pair<size_t, VESK::Container*>> places;
        std::map<VESK::Container*, size_t> parents;
        std::set<VESK::Container*> inPlace;
        for (const auto& [node, facts] : after) {
            if (!Inserted(before, after, node) || Inserted(before, after, facts.parent)) continue;
            auto known = after.find(facts.parent);
            NodeFacts parentFacts = known != after.end() ? known->second : ReadFacts(m_store, facts.parent);
            auto* parent = dynamic_cast<VESK::Container*>(ObjectOf(parentFacts));
            const size_t position = m_reloaded.tree->Find(node);
            if (!parent || position == WorkspaceLoader::kNone) continue;
            places.emplace_back(position, parent);
            if (++parents[parent] == 1 && LastSubNode(facts.parent, position)) inPlace.insert(parent);
        }
        VESK::Workspace* workspace = VESK::Workspace::getSingletonPtr();
        // Types were checked before the commit: a node left unshown here is
        // one whose factory made no object of the tree, told in m_warnings.
        std::vector<HiddenObject> unshown;
        m_reloaded.loader->BuildSubtrees(places, kWorkspaceStore,
                                         workspace ? workspace->getDefaultElementManager() : nullptr, m_host.Index(),
                                         m_warnings, &unshown);
        // One object built last under its parent, whose node is the last
        // sub-node there, is in its place already: its parent's other
        // objects are in store order, and it was built last among its kind.
        for (const auto& [parent, built] : parents)
            if (built > 1 || !inPlace.count(parent)) Reorder(parent);
    }

    bool LastSubNode(nodestore::NodeId parent, size_t position) const {
        nodestore::SubNodeEntry entry;
        const long long order = m_reloaded.tree->Rows().nodes[position].order;
        return m_store.NextSubNode(parent, order, entry) == nodestore::Step::End;
    }

    // Children and elements in the order of their nodes, each kind in its
    // own order: from the first one out of place, they move to the end in
    // store order (the index and the recorder stand aside meanwhile).
    void Reorder(VESK::Container* parent) {
        std::vector<VESK::Container*> children;
        std::vector<VESK::Element*> elements;
        InStoreOrder(parent, &children, &elements);
        for (size_t i = FirstOutOfPlace(children, parent->getChildCount(), [&](size_t at) { return parent->getChild(at); });
             i < children.size(); ++i) {
            parent->removeAllChild(children[i], false);
            parent->addChild(children[i]);
        }
        for (size_t i = FirstOutOfPlace(elements, parent->getElementCount(), [&](size_t at) { return parent->getElement(at); });
             i < elements.size(); ++i) {
            parent->detachObject(elements[i], false);
            parent->attachObject(elements[i]);
        }
    }

    static void InStoreOrder(VESK::Container* parent, std::vector<VESK::Container*>* children,
                             std::vector<VESK::Element*>* elements) {
        std::map<std::string, VESK::PluginBase*> byName;
        for (size_t i = 0; i < parent->getChildCount(); ++i) Name(parent->getChild(i), &byName);
        for (size_t i = 0; i < parent->getElementCount(); ++i) Name(parent->getElement(i), &byName);
        CPxNode* node = BoundNodeOf(parent);
        CString name;
        for (long more = node ? node->FirstSubNode(name) : 0; more > 0; more = node->NextSubNode(name)) {
            auto found = byName.find(name.str());
            if (found == byName.end()) continue;
            if (auto* child = dynamic_cast<VESK::Container*>(found->second)) children->push_back(child);
            else if (auto* element = dynamic_cast<VESK::Element*>(found->second)) elements->push_back(element);
        }
    }

    template <class Object, class At>
    static size_t FirstOutOfPlace(const std::vector<Object*>& wanted, size_t count, At at) {
        size_t first = 0;
        while (first < wanted.size() && first < count && at(first) == wanted[first]) ++first;
        return first;
    }

    static void Name(VESK::PluginBase* object, std::map<std::string, VESK::PluginBase*>* byName) {
        CString name;
        if (CPxNode* node = BoundNodeOf(object))
            if (node->GetName(name) > 0) (*byName)[name.str()] = object;
    }

    void Refresh(const NodeFacts& facts) {
        VESK::PluginBase* object = ObjectOf(facts);
        if (!object || !BoundNodeOf(object)) return;
        if (object->getDisplayName() != facts.display) object->setDisplayName(facts.display);
        bool visible = facts.visible != "0";
        if (IsVisibleItself(object) != visible) RestoreVisibility(object, visible);
    }

    WorkspaceHost& m_host;
    NodeStoreBackend& m_store;
    const CheckedWorkspace& m_reloaded;
    std::vector<std::string>* m_warnings;
};

}  // namespace

void FollowStore(WorkspaceHost& host, NodeStoreBackend& store, const CheckedWorkspace& reloaded,
                 const StoreFacts& before, const StoreFacts& after, std::vector<std::string>* warnings) {
    TreeFollower(host, store, reloaded, warnings).Follow(before, after);
}

}  // namespace geo2d::host
