// The host's records in the workspace store, and the rebuild from them; see
// WorkspaceRecord.h.
#include "WorkspaceRecord.h"

#include <cassert>

#include "TextCodec.h"
#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"

namespace geo2d::shell {

const char* const kValueKind = "host:kind";
const char* const kValueType = "host:type";
const char* const kValueObject = "host:object";
const char* const kValueDisplay = "host:display";
const char* const kValueVisible = "host:visible";
const char* const kValueId = "host:id";

namespace {

bool IsVisible(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->isVisible();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->isVisible();
    return true;
}

// The host's own visibility, set without the library's override: reopening
// writes nothing, so the library's "STATE" values stay as they were.
void RestoreVisibility(VESK::PluginBase* object, bool visible) {
    if (auto* container = dynamic_cast<VESK::Container*>(object))
        container->VESK::Container::setVisible(visible, false);
    else if (auto* element = dynamic_cast<VESK::Element*>(object))
        element->VESK::Element::setVisible(visible);
}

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

std::string Quoted(const std::string* text) { return text ? geo2d::nodestore::QuoteBytes(*text) : "none"; }

}  // namespace

int KeptId(const std::string& id) {
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(id);
}

void WorkspaceRecorder::RecordAll(VESK::PluginBase* object, const char* kind, int id) {
    CPxNode* node = BoundNodeOf(object);
    if (!node) return;
    node->SetValue(kValueKind, kind, nullptr);
    node->SetValue(kValueType, object->getGUID().c_str(), nullptr);
    node->SetValue(kValueObject, object->getName().c_str(), nullptr);
    node->SetValue(kValueDisplay, object->getDisplayName().c_str(), nullptr);
    node->SetValue(kValueVisible, IsVisible(object) ? "1" : "0", nullptr);
    if (id >= 0) node->SetValue(kValueId, std::to_string(id).c_str(), nullptr);
}

std::vector<std::string> WorkspaceRecorder::TakeUnbound() {
    std::vector<std::string> unbound;
    unbound.swap(m_unbound);
    return unbound;
}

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

WorkspaceLoader::WorkspaceLoader(const geo2d::nodestore::StoreTree& tree, const std::string& rootName)
    : m_tree(tree), m_problems(tree.Problems()), m_records(tree.Rows().nodes.size()) {
    if (tree.Top() != kNone) m_nRoot = tree.FindSubNode(tree.Top(), rootName);
    CheckRoot();
    if (m_nRoot != kNone) {
        m_order = tree.Preorder(m_nRoot);
        for (size_t i = 1; i < m_order.size(); ++i) CheckRecord(m_order[i], tree.Parent(m_order[i]));
    }
    // What --recover places under the layer of orphans.
    for (size_t detached : tree.Detached()) {
        std::vector<size_t> below = tree.Preorder(detached);
        CheckRecord(detached, kNone);
        for (size_t i = 1; i < below.size(); ++i) CheckRecord(below[i], tree.Parent(below[i]));
    }
}

// A store with nothing but its top node is a fresh workspace; with more and
// no root's node, the root's node is gone and the rest cannot be placed.
void WorkspaceLoader::CheckRoot() {
    const size_t top = m_tree.Top();
    if (top == kNone) return;
    if (m_nRoot == kNone) {
        if (m_tree.Rows().nodes.size() > 1)
            m_problems.push_back("the layer root's node is not under the top node, though the store holds " +
                                 std::to_string(m_tree.Rows().nodes.size() - 1) + " other nodes");
        return;
    }
    ReadRecord(m_nRoot);
    const std::string* kind = m_records[m_nRoot].kind;
    if (!kind || *kind != "root")
        m_problems.push_back(Where(m_nRoot) + ": its host:kind is " + Quoted(kind) + ", not \"root\"");
}

std::string WorkspaceLoader::Where(size_t node) const {
    return m_tree.Describe(node) + " at " + geo2d::nodestore::QuoteBytes(m_tree.PathOf(node));
}

void WorkspaceLoader::ReadRecord(size_t node) {
    HostRecord& record = m_records[node];
    const auto& values = m_tree.Rows().values;
    for (const size_t* it = m_tree.ValuesBegin(node); it != m_tree.ValuesEnd(node); ++it) {
        const std::string& name = values[*it].name;
        if (name.compare(0, 5, "host:") != 0) continue;
        const std::string* value = &values[*it].value;
        if (name == kValueKind) record.kind = value;
        else if (name == kValueType) record.type = value;
        else if (name == kValueObject) record.object = value;
        else if (name == kValueDisplay) record.display = value;
        else if (name == kValueVisible) record.visible = value;
        else if (name == kValueId) record.id = value;
    }
}

// The record of a layer or element below the root's node or a detached node
// (parent: the position of its parent's node, checked before it; kNone for a
// detached node).
void WorkspaceLoader::CheckRecord(size_t node, size_t parent) {
    ReadRecord(node);
    HostRecord& record = m_records[node];
    const size_t before = m_problems.size();
    auto problem = [&](const std::string& what) { m_problems.push_back(Where(node) + ": " + what); };
    if (!record.kind) problem("it has no host:kind");
    else if (*record.kind != "layer" && *record.kind != "element")
        problem("its host:kind is " + Quoted(record.kind) + ", neither \"layer\" nor \"element\"");
    const std::pair<const char*, const std::string*> needed[] = {
        {kValueType, record.type}, {kValueObject, record.object}, {kValueDisplay, record.display},
        {kValueVisible, record.visible}};
    for (const auto& value : needed)
        if (!value.second) problem(std::string("it has no ") + value.first);
    if (record.visible && *record.visible != "0" && *record.visible != "1")
        problem("its host:visible is " + Quoted(record.visible) + ", neither \"0\" nor \"1\"");
    if (record.id && KeptId(*record.id) < 0) problem("its host:id " + Quoted(record.id) + " is not a short id");
    if (parent != kNone && m_records[parent].kind && *m_records[parent].kind == "element")
        problem("it is below an element, and elements hold no sub-nodes");
    record.layer = record.kind && *record.kind == "layer";
    record.sound = m_problems.size() == before && m_tree.Sound(node);
}

const std::string* WorkspaceLoader::RecordValue(size_t node, const char* key) const {
    const HostRecord& record = m_records[node];
    const std::string key_(key);
    if (key_ == kValueKind) return record.kind;
    if (key_ == kValueType) return record.type;
    if (key_ == kValueObject) return record.object;
    if (key_ == kValueDisplay) return record.display;
    if (key_ == kValueVisible) return record.visible;
    if (key_ == kValueId) return record.id;
    return nullptr;
}

// Parents come before their children in tree order, so each node finds its
// parent's object built already (or absent, below an object of a type no
// module provides, which is reported once for its whole subtree).
size_t WorkspaceLoader::Build(VESK::Container* root, const std::string& storeName, VESK::ElementManager* elements,
                              ObjectIndex& index, std::vector<std::string>* warnings, const Progress& progress) const {
    assert(m_problems.empty());
    if (m_order.empty()) return 0;
    return BuildInOrder(std::vector<size_t>(m_order.begin() + 1, m_order.end()), {{m_nRoot, root}}, storeName, elements,
                        index, warnings, progress);
}

size_t WorkspaceLoader::BuildSubtrees(const std::vector<std::pair<size_t, VESK::Container*>>& places,
                                      const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                                      std::vector<std::string>* warnings) const {
    assert(m_problems.empty());
    std::vector<size_t> order;
    std::vector<std::pair<size_t, VESK::Container*>> parents;
    for (const auto& [node, parent] : places) {
        assert(node != kNone && m_tree.Parent(node) != kNone);
        std::vector<size_t> below = m_tree.Preorder(node);
        order.insert(order.end(), below.begin(), below.end());
        parents.emplace_back(m_tree.Parent(node), parent);
    }
    return BuildInOrder(order, parents, storeName, elements, index, warnings, Progress());
}

// order: the nodes to build, each after its parent; parents: the objects
// that stand for the parents of those whose parents are not in order.
size_t WorkspaceLoader::BuildInOrder(const std::vector<size_t>& order,
                                     const std::vector<std::pair<size_t, VESK::Container*>>& parents,
                                     const std::string& storeName, VESK::ElementManager* elements, ObjectIndex& index,
                                     std::vector<std::string>* warnings, const Progress& progress) const {
    const auto& nodes = m_tree.Rows().nodes;
    std::vector<VESK::Container*> containers(nodes.size(), nullptr);
    std::vector<char> skipped(nodes.size(), 0);
    for (const auto& [node, object] : parents) containers[node] = object;
    size_t built = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t node = order[i], parentNode = m_tree.Parent(node);
        if (progress && (i + 1) % kProgressEvery == 0) progress(i + 1, order.size());
        if (skipped[parentNode]) {
            skipped[node] = 1;
            continue;
        }
        const HostRecord& record = m_records[node];
        VESK::Container* parent = containers[parentNode];
        VESK::PluginBase* object = record.layer ? static_cast<VESK::PluginBase*>(MakeLayer(parent, record))
                                                : MakeElement(parent, elements, record);
        if (!object) {
            skipped[node] = 1;
            warnings->push_back(Unprovided(node));
            continue;
        }
        if (record.layer) containers[node] = static_cast<VESK::Container*>(object);
        CPxNode handle;
        handle.OpenReadNode(storeName.c_str(), nodes[node].id);
        if (record.layer) static_cast<VESK::CGeo2DBaseLayer*>(object)->setCPxNode(handle);
        else static_cast<VESK::CGeo2DBaseElement*>(object)->setCPxNode(handle);
        index.Add(object, record.id ? KeptId(*record.id) : -1);
        object->setDisplayName(*record.display);
        RestoreVisibility(object, *record.visible != "0");
        ++built;
    }
    if (progress) progress(order.size(), order.size());
    return built;
}

// The warning for an object of a type no loaded module provides.
std::string WorkspaceLoader::Unprovided(size_t node) const {
    const HostRecord& record = m_records[node];
    const size_t below = m_tree.Preorder(node).size() - 1;
    std::string text = std::string(record.layer ? u8"the layer at " : u8"the element at ") + "\"" +
                       ToUtf8(m_tree.PathOf(node)) + u8"\" has the type " + ToUtf8(*record.type) +
                       u8", which no loaded module provides; it stays in the workspace, not shown";
    if (below > 0) text += u8", with the " + std::to_string(below) + (below == 1 ? u8" object" : u8" objects") + u8" below it";
    return text + u8", until a deletion above it (such as 删除所有数据层) removes it with the rest";
}

}  // namespace geo2d::shell
