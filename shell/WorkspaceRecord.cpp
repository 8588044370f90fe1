// The host's records in the workspace store, and the rebuild from them; see
// WorkspaceRecord.h.
#include "WorkspaceRecord.h"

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

std::string Value(CPxNode& node, const char* key) {
    CString value;
    if (node.GetValue(key, value) <= 0) return std::string();
    return value.str();
}

// The host's own visibility, set without the library's override: reopening
// writes nothing, so the library's "STATE" values stay as they were.
void RestoreVisibility(VESK::PluginBase* object, bool visible) {
    if (auto* container = dynamic_cast<VESK::Container*>(object))
        container->VESK::Container::setVisible(visible, false);
    else if (auto* element = dynamic_cast<VESK::Element*>(object))
        element->VESK::Element::setVisible(visible);
}

std::string Describe(CPxNode& node) {
    CString path;
    node.GetPxPath(path);
    return "\"" + ToUtf8(path.str()) + "\"";
}

struct Rebuild {
    VESK::ElementManager* elements;
    ObjectIndex& index;
    std::vector<std::string>* warnings;
    size_t built = 0;

    void Children(VESK::Container* parent, CPxNode& parentNode);
    VESK::PluginBase* One(VESK::Container* parent, CPxNode& node);
    VESK::PluginBase* Layer(VESK::Container* parent, CPxNode& node);
    VESK::PluginBase* Element(VESK::Container* parent, CPxNode& node);
};

VESK::PluginBase* Rebuild::Layer(VESK::Container* parent, CPxNode& node) {
    VESK::Container* child = parent->createChild(Value(node, kValueObject), Value(node, kValueType));
    auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(child);
    if (!layer) {
        if (child) parent->removeAllChild(child, true);
        warnings->push_back(u8"the layer at " + Describe(node) + u8" has the type " + Value(node, kValueType) +
                            u8", which no loaded module provides; it stays in the workspace, not shown");
        return nullptr;
    }
    layer->setCPxNode(node);
    // Its id before its children's, so that ids stay in tree order.
    index.Add(layer, KeptId(node));
    Children(layer, node);
    return layer;
}

VESK::PluginBase* Rebuild::Element(VESK::Container* parent, CPxNode& node) {
    VESK::Element* made = elements ? elements->createElement(Value(node, kValueObject), Value(node, kValueType)) : nullptr;
    auto* element = dynamic_cast<VESK::CGeo2DBaseElement*>(made);
    if (!element) {
        if (made) elements->destroyElement(made);
        warnings->push_back(u8"the element at " + Describe(node) + u8" has the type " + Value(node, kValueType) +
                            u8", which no loaded module provides; it stays in the workspace, not shown");
        return nullptr;
    }
    parent->attachObject(element);
    element->setCPxNode(node);
    index.Add(element, KeptId(node));
    return element;
}

void Rebuild::Children(VESK::Container* parent, CPxNode& parentNode) {
    CString name;
    for (long more = parentNode.FirstSubNode(name); more > 0; more = parentNode.NextSubNode(name)) {
        CPxNode node;
        if (node.Open(&parentNode, name) > 0) One(parent, node);
    }
}

VESK::PluginBase* Rebuild::One(VESK::Container* parent, CPxNode& node) {
    std::string kind = Value(node, kValueKind);
    VESK::PluginBase* object = nullptr;
    if (kind == "layer") object = Layer(parent, node);
    else if (kind == "element") object = Element(parent, node);
    if (!object) return nullptr;
    object->setDisplayName(Value(node, kValueDisplay));
    RestoreVisibility(object, Value(node, kValueVisible) != "0");
    ++built;
    return object;
}

}  // namespace

VESK::PluginBase* RebuildSubtree(VESK::Container* parent, CPxNode& node, VESK::ElementManager* elements,
                                 ObjectIndex& index, std::vector<std::string>* warnings) {
    Rebuild rebuild{elements, index, warnings};
    return rebuild.One(parent, node);
}

int KeptId(CPxNode& node) {
    std::string id = Value(node, kValueId);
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

size_t RebuildTree(VESK::Container* root, CPxNode& rootNode, VESK::ElementManager* elements, ObjectIndex& index,
                   std::vector<std::string>* warnings) {
    Rebuild rebuild{elements, index, warnings};
    rebuild.Children(root, rootNode);
    return rebuild.built;
}

}  // namespace geo2d::shell
