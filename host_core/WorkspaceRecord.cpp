// The host's records in the workspace store, and the rebuild from them; see
// WorkspaceRecord.h.
#include "WorkspaceRecord.h"

#include <cassert>

#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"

namespace geo2d::host {

bool IsVisibleItself(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->isVisible();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->isVisibleItself();
    return true;
}

bool IsHiddenAbove(VESK::PluginBase* object) {
    VESK::Container* above = nullptr;
    if (auto* container = dynamic_cast<VESK::Container*>(object)) above = container->getParent();
    else if (auto* element = dynamic_cast<VESK::Element*>(object)) above = element->getParentContainer();
    return above != nullptr && !above->isShownWithAncestors();
}

// The host's own visibility, set without the library's override: reopening
// writes nothing, so the library's "STATE" values stay as they were.
void RestoreVisibility(VESK::PluginBase* object, bool visible) {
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
    if (!layer && child) parent->removeAllChild(child, true);
    return layer;
}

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
    node->SetValue(kValueVisible, IsVisibleItself(object) ? "1" : "0", nullptr);
    if (id >= 0) node->SetValue(kValueId, std::to_string(id).c_str(), nullptr);
}

std::vector<std::string> WorkspaceRecorder::TakeUnbound() {
    std::vector<std::string> unbound;
    unbound.swap(m_unbound);
    return unbound;
}

void WorkspaceRecorder::Added(VESK::PluginBase* object, const char* kind) {
    if (!BoundNodeOf(object)) {
        m_unbound.push_back(object->getDisplayName().empty() ? object->getName() : object->getDisplayName());
        return;
    }
    RecordAll(object, kind, m_index.IdOf(object));
    if (m_pModules) m_pModules->Made(object->getGUID());
}

void WorkspaceRecorder::onChildCreated(VESK::Container*, VESK::Container* child) { Added(child, "layer"); }

void WorkspaceRecorder::onElementAttached(VESK::Container*, VESK::Element* element) { Added(element, "element"); }

void WorkspaceRecorder::onDisplayNameChanged(VESK::PluginBase* object) {
    if (CPxNode* node = BoundNodeOf(object)) node->SetValue(kValueDisplay, object->getDisplayName().c_str(), nullptr);
}

void WorkspaceRecorder::onVisibilityChanged(VESK::PluginBase* object) {
    if (CPxNode* node = BoundNodeOf(object)) node->SetValue(kValueVisible, IsVisibleItself(object) ? "1" : "0", nullptr);
}

// Parents come before their children in tree order, so each node finds its
// parent's object built already (or absent, below an object of a type no
// module provides, which is reported once for its whole subtree).
size_t WorkspaceLoader::Build(VESK::Container* root, const std::string& storeName, VESK::ElementManager* elements,
                              ObjectIndex& index, std::vector<std::string>* warnings,
                              std::vector<HiddenObject>* hidden, const Progress& progress) const {
    assert(m_bFinished && m_problems.empty());
    Building building;
    building.root = root;
    building.storeName = storeName;
    building.elements = elements;
    building.index = &index;
    building.warnings = warnings;
    building.hidden = hidden;
    StartBuilding(building);
    BuildChecked(building, progress);
    return building.built;
}

void WorkspaceLoader::StartBuilding(Building& building) const {
    if (m_order.empty()) return;
    const size_t count = m_tree.Rows().nodes.size();
    building.containers.assign(count, nullptr);
    building.skipped.assign(count, 0);
    building.containers[m_nRoot] = building.root;
    building.index->Reserve(m_order.size() - 1);
}

// Progress is told only once building goes on after the reading: while the
// rows come, the reading tells how far it has come.
void WorkspaceLoader::BuildChecked(Building& building, const Progress& progress) const {
    if (m_order.empty() || !SoundSoFar()) return;
    const size_t total = m_order.empty() ? 0 : m_order.size() - 1;
    for (size_t& i = building.next; i < m_nChecked; ++i) {
        if (progress && i % kProgressEvery == 0) progress(i, total);
        building.built += BuildOne(m_order[i], building.containers, building.skipped, building.storeName,
                                   building.elements, *building.index, building.warnings, building.hidden);
    }
    if (progress && building.next >= m_order.size()) progress(total, total);
}

size_t WorkspaceLoader::BuildSubtrees(const std::vector<std::pair<size_t, VESK::Container*>>& places,
                                      const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                                      std::vector<std::string>* warnings, std::vector<HiddenObject>* hidden) const {
    assert(m_problems.empty());
    const size_t count = m_tree.Rows().nodes.size();
    std::vector<VESK::Container*> containers(count, nullptr);
    std::vector<char> skipped(count, 0);
    size_t built = 0;
    for (const auto& [top, parent] : places) {
        assert(top != kNone && m_tree.Parent(top) != kNone);
        containers[m_tree.Parent(top)] = parent;
        for (size_t node : m_tree.Preorder(top))
            built += BuildOne(node, containers, skipped, storeName, elements, index, warnings, hidden);
    }
    return built;
}

// One node after its parent: its object built under the parent's, or the
// node hidden with everything below it. 1 when an object was built.
size_t WorkspaceLoader::BuildOne(size_t node, std::vector<VESK::Container*>& containers, std::vector<char>& skipped,
                                 const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                                 std::vector<std::string>* warnings, std::vector<HiddenObject>* hidden) const {
    const size_t parentNode = m_tree.Parent(node);
    if (skipped[parentNode]) {
        skipped[node] = 1;
        return 0;
    }
    const HostRecord& record = m_records[node];
    VESK::Container* parent = containers[parentNode];
    VESK::PluginBase* object = record.layer ? static_cast<VESK::PluginBase*>(MakeLayer(parent, record))
                                            : MakeElement(parent, elements, record);
    if (!object) {
        skipped[node] = 1;
        Hide(node, storeName, warnings, hidden);
        return 0;
    }
    if (record.layer) containers[node] = static_cast<VESK::Container*>(object);
    Restore(object, node, storeName, index);
    return 1;
}

// A built object bound to its node, with what the host recorded of it.
void WorkspaceLoader::Restore(VESK::PluginBase* object, size_t node, const std::string& storeName,
                              ObjectIndex& index) const {
    const HostRecord& record = m_records[node];
    CPxNode handle;
    handle.OpenReadNode(storeName.c_str(), m_tree.Rows().nodes[node].id);
    if (record.layer) static_cast<VESK::CGeo2DBaseLayer*>(object)->setCPxNode(handle);
    else static_cast<VESK::CGeo2DBaseElement*>(object)->setCPxNode(handle);
    index.AddNew(object, record.keptId);
    object->setDisplayName(*record.display);
    // The object's kind is known here: no cast to find it, once per object.
    const bool visible = *record.visible != "0";
    if (record.layer) static_cast<VESK::Container*>(object)->VESK::Container::setVisible(visible, false);
    else static_cast<VESK::Element*>(object)->VESK::Element::setVisible(visible);
}

// An object of a type no loaded module provides, kept in the store with
// everything below it: warned of, and remembered so that its removal by a
// deletion above it can be told.
void WorkspaceLoader::Hide(size_t node, const std::string& storeName, std::vector<std::string>* warnings,
                           std::vector<HiddenObject>* hidden) const {
    HiddenObject kept;
    kept.node.OpenReadNode(storeName.c_str(), m_tree.Rows().nodes[node].id);
    kept.type = *m_records[node].type;
    kept.objects = m_tree.Preorder(node).size();
    warnings->push_back(Unprovided(node, kept.objects - 1));
    hidden->push_back(kept);
}

// The warning for an object of a type no loaded module provides.
std::string WorkspaceLoader::Unprovided(size_t node, size_t below) const {
    const HostRecord& record = m_records[node];
    std::string text = std::string(record.layer ? u8"the layer at " : u8"the element at ") + "\"" +
                       m_tree.PathOf(node) + u8"\" has the type " + *record.type +
                       u8", which no loaded module provides; it stays in the workspace, not shown";
    if (below > 0) text += u8", with the " + std::to_string(below) + (below == 1 ? u8" object" : u8" objects") + u8" below it";
    return text + ", until a deletion above it (such as 删除所有数据层) removes it with the rest";
}

}  // namespace geo2d::host
