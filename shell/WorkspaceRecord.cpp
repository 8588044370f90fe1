// The host's records in the workspace store, and the rebuild from them; see
// WorkspaceRecord.h.
#include "WorkspaceRecord.h"

#include <cassert>

#include "TextCodec.h"
#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"

namespace geo2d::shell {

// An object that is neither a container nor an element counts as visible, so RecordAll stores "1"
// for it.
bool IsVisible(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->isVisible();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->isVisible();
    return true;
}

// The host's own visibility, set without the library's override: reopening
// writes nothing, so the library's "STATE" values stay as they were.
void RestoreVisibility(VESK::PluginBase* object, bool visible) {
    // The class-qualified calls below switch off virtual dispatch; a plain setVisible would run
    // the override of the object's own class.
    if (auto* container = dynamic_cast<VESK::Container*>(object))
        container->VESK::Container::setVisible(visible, false);
    else if (auto* element = dynamic_cast<VESK::Element*>(object))
        element->VESK::Element::setVisible(visible);
}

namespace {

// A layer of the recorded type under parent; null (and nothing left in the
// tree) when no loaded module provides that type as a 2D layer.
VESK::CGeo2DBaseLayer* MakeLayer(VESK::Container* parent, const WorkspaceLoader::HostRecord& record) {
    VESK::Container* child = parent->createChild(*record.object, *record.type);
    auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(child);
    // A child was made but is not a 2D layer, so it is taken out again; the caller gets the same
    // null as when nothing was created.
    if (!layer && child) parent->removeAllChild(child, true);
    return layer;
}

// The element is attached only once its class is known to fit, so the failure path has nothing to
// undo in the tree. Without an element manager the result is null, as for an unknown type.
VESK::CGeo2DBaseElement* MakeElement(VESK::Container* parent, VESK::ElementManager* elements,
                                     const WorkspaceLoader::HostRecord& record) {
    VESK::Element* made = elements ? elements->createElement(*record.object, *record.type) : nullptr;
    auto* element = dynamic_cast<VESK::CGeo2DBaseElement*>(made);
    if (!element) {
        if (made) elements->destroyElement(made);
        return nullptr;
    }
    parent->attachObject(element);
    return element;
}

// How often building tells how far it has come.
constexpr size_t kProgressEvery = 1 << 14;

}  // namespace


void WorkspaceRecorder::RecordAll(VESK::PluginBase* object, const char* kind, int id) {
    CPxNode* node = BoundNodeOf(object);
    if (!node) return;
    node->SetValue(kValueKind, kind, nullptr);
    node->SetValue(kValueType, object->getGUID().c_str(), nullptr);
    node->SetValue(kValueObject, object->getName().c_str(), nullptr);
    node->SetValue(kValueDisplay, object->getDisplayName().c_str(), nullptr);
    node->SetValue(kValueVisible, IsVisible(object) ? "1" : "0", nullptr);
    // A negative id writes nothing, so an id already stored in the node stays.
    if (id >= 0) node->SetValue(kValueId, std::to_string(id).c_str(), nullptr);
}

// The swap empties the list, so each call returns only the names gathered since the one before.
std::vector<std::string> WorkspaceRecorder::TakeUnbound() {
    std::vector<std::string> unbound;
    unbound.swap(m_unbound);
    return unbound;
}

// Both creation callbacks end here. An object without a node has nowhere to be recorded, so its
// name, already in UTF-8, waits for TakeUnbound instead.
void WorkspaceRecorder::Added(VESK::PluginBase* object, const char* kind) {
    if (!BoundNodeOf(object)) {
        m_unbound.push_back(ToUtf8(object->getDisplayName().empty() ? object->getName() : object->getDisplayName()));
        return;
    }
    RecordAll(object, kind, m_index.IdOf(object));
}

void WorkspaceRecorder::onChildCreated(VESK::Container*, VESK::Container* child) { Added(child, "layer"); }

void WorkspaceRecorder::onElementAttached(VESK::Container*, VESK::Element* element) { Added(element, "element"); }

void WorkspaceRecorder::onDisplayNameChanged(VESK::PluginBase* object) {
    if (CPxNode* node = BoundNodeOf(object)) node->SetValue(kValueDisplay, object->getDisplayName().c_str(), nullptr);
}

void WorkspaceRecorder::onVisibilityChanged(VESK::PluginBase* object) {
    if (CPxNode* node = BoundNodeOf(object)) node->SetValue(kValueVisible, IsVisible(object) ? "1" : "0", nullptr);
}

// Parents come before their children in tree order, so each node finds its
// parent's object built already (or absent, below an object of a type no
// module provides, which is reported once for its whole subtree).
size_t WorkspaceLoader::Build(VESK::Container* root, const std::string& storeName, VESK::ElementManager* elements,
                              ObjectIndex& index, std::vector<std::string>* warnings,
                              std::vector<HiddenObject>* hidden, const Progress& progress) const {
    assert(m_problems.empty());
    if (m_order.empty()) return 0;
    // The first entry of the order is left out because the root object exists already; it is
    // passed as the parent that stands for m_nRoot.
    return BuildInOrder(std::vector<size_t>(m_order.begin() + 1, m_order.end()), {{m_nRoot, root}}, storeName, elements,
                        index, warnings, hidden, progress);
}

// Each place pairs the top node of a subtree with the container that is to receive it. Places must
// not overlap: a node below another place would enter the order twice and be built twice.
size_t WorkspaceLoader::BuildSubtrees(const std::vector<std::pair<size_t, VESK::Container*>>& places,
                                      const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                                      std::vector<std::string>* warnings, std::vector<HiddenObject>* hidden) const {
    assert(m_problems.empty());
    std::vector<size_t> order;
    std::vector<std::pair<size_t, VESK::Container*>> parents;
    for (const auto& [node, parent] : places) {
        assert(node != kNone && m_tree.Parent(node) != kNone);
        std::vector<size_t> below = m_tree.Preorder(node);
        order.insert(order.end(), below.begin(), below.end());
        // The container is filed under the parent's node, where BuildInOrder looks it up. Two
        // places with the same parent node must therefore name the same container, as the later
        // entry replaces the earlier.
        parents.emplace_back(m_tree.Parent(node), parent);
    }
    return BuildInOrder(order, parents, storeName, elements, index, warnings, hidden, Progress());
}

// order: the nodes to build, each after its parent; parents: the objects
// that stand for the parents of those whose parents are not in order.
size_t WorkspaceLoader::BuildInOrder(const std::vector<size_t>& order,
                                     const std::vector<std::pair<size_t, VESK::Container*>>& parents,
                                     const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                                     std::vector<std::string>* warnings, std::vector<HiddenObject>* hidden,
                                     const Progress& progress) const {
    const auto& nodes = m_tree.Rows().nodes;
    // Both tables are indexed by node number over the whole tree, so building a subtree uses the
    // same numbers as building everything.
    std::vector<VESK::Container*> containers(nodes.size(), nullptr);
    std::vector<char> skipped(nodes.size(), 0);
    for (const auto& [node, object] : parents) containers[node] = object;
    size_t built = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t node = order[i], parentNode = m_tree.Parent(node);
        // The count includes skipped nodes and the one now starting. With 40000 nodes the reports
        // are 16384 and 32768, then 40000 from the call after the loop.
        if (progress && (i + 1) % kProgressEvery == 0) progress(i + 1, order.size());
        // The mark passes from parent to child, which works only because parents come first in the
        // order. A layer of an unprovided type with 3 objects below it gives one warning and one
        // hidden entry counting 4.
        if (skipped[parentNode]) {
            skipped[node] = 1;
            continue;
        }
        const HostRecord& record = m_records[node];
        VESK::Container* parent = containers[parentNode];
        // The two makers return different pointer types; the cast gives both branches the common
        // base.
        VESK::PluginBase* object = record.layer ? static_cast<VESK::PluginBase*>(MakeLayer(parent, record))
                                                : MakeElement(parent, elements, record);
        if (!object) {
            skipped[node] = 1;
            warnings->push_back(Unprovided(node));
            HiddenObject kept;
            kept.node.OpenReadNode(storeName.c_str(), nodes[node].id);
            kept.objects = m_tree.Preorder(node).size();
            hidden->push_back(kept);
            continue;
        }
        // Only layers are entered, so a node recorded under an element would find a null parent
        // here.
        if (record.layer) containers[node] = static_cast<VESK::Container*>(object);
        CPxNode handle;
        handle.OpenReadNode(storeName.c_str(), nodes[node].id);
        // The static casts rely on record.layer having chosen the maker above, which checked the
        // class with a dynamic_cast.
        if (record.layer) static_cast<VESK::CGeo2DBaseLayer*>(object)->setCPxNode(handle);
        else static_cast<VESK::CGeo2DBaseElement*>(object)->setCPxNode(handle);
        index.Add(object, record.id ? KeptId(*record.id) : -1);
        object->setDisplayName(*record.display);
        // Any recorded value other than "0" counts as visible.
        RestoreVisibility(object, *record.visible != "0");
        ++built;
    }
    if (progress) progress(order.size(), order.size());
    return built;
}

// The warning for an object of a type no loaded module provides.
std::string WorkspaceLoader::Unprovided(size_t node) const {
    const HostRecord& record = m_records[node];
    // Preorder includes the node itself, hence the minus one; BuildInOrder keeps the full size for
    // its hidden entry.
    const size_t below = m_tree.Preorder(node).size() - 1;
    std::string text = std::string(record.layer ? u8"the layer at " : u8"the element at ") + "\"" +
                       ToUtf8(m_tree.PathOf(node)) + u8"\" has the type " + ToUtf8(*record.type) +
                       u8", which no loaded module provides; it stays in the workspace, not shown";
    if (below > 0) text += u8", with the " + std::to_string(below) + (below == 1 ? u8" object" : u8" objects") + u8" below it";
    return text + u8", until a deletion above it (such as 删除所有数据层) removes it with the rest";
}

}  // namespace geo2d::shell
