// The stand-in host's node binder: turns a layer's announcement of a new
// child into a store node bound to that child once it exists.
#include "NodeBinder.h"

#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"
#include "plugin/Geo2DConstants.h"

namespace {

// The store refuses '/' in a node name; the alias keeps the name as it came.
std::string NodeNameFor(const std::string& announced) {
    std::string name = announced.empty() ? std::string("_") : announced;
    for (char& ch : name) {
        if (ch == '/') ch = '_';
    }
    return name;
}

// The node of a layer or element of the 2D tree, bound or not; null for any
// other object.
CPxNode* OwnNodeOf(VESK::PluginBase* object) {
    if (auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(object)) return layer->getCPxNode();
    if (auto* element = dynamic_cast<VESK::CGeo2DBaseElement*>(object)) return element->getCPxNode();
    return nullptr;
}

}  // namespace

NodeBinder::NodeBinder(VESK::Workspace& workspace, const std::string& storeName)
    : m_workspace(workspace), m_strStoreName(storeName) {
    m_workspace.addTreeObserver(this);
}

NodeBinder::~NodeBinder() {
    m_workspace.removeTreeObserver(this);
}

CPxNode* BoundNodeOf(VESK::PluginBase* object) {
    CPxNode* node = OwnNodeOf(object);
    return node != nullptr && node->IsBound() ? node : nullptr;
}

long NodeBinder::OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) {
    if (msg != MSG_CONTAINER_NODE_INFO) return 1;
    const CString* path = reinterpret_cast<const CString*>(wParam);
    const std::string* name = reinterpret_cast<const std::string*>(lParam);
    if (path == nullptr || name == nullptr) return 1;
    // Both texts are the sender's locals: copied now.
    m_bAnnounced = true;
    m_strAnnouncedPath = *path;
    m_strAnnouncedName = *name;
    return 1;
}

void NodeBinder::onChildCreated(VESK::Container* parent, VESK::Container* child) {
    const bool announced = takeAnnouncement();
    auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(child);
    if (!announced || layer == nullptr) return;
    CPxNode node;
    if (createAnnouncedNode(parent, node)) layer->setCPxNode(node);
}

void NodeBinder::onElementAttached(VESK::Container* parent, VESK::Element* element) {
    const bool announced = takeAnnouncement();
    auto* own = dynamic_cast<VESK::CGeo2DBaseElement*>(element);
    // An element moved between layers keeps the node it has.
    if (!announced || own == nullptr || own->getCPxNode()->IsBound()) return;
    CPxNode node;
    if (createAnnouncedNode(parent, node)) own->setCPxNode(node);
}

// The announcement is used up by the first change of the tree after it,
// whatever that change is.
bool NodeBinder::takeAnnouncement() {
    const bool announced = m_bAnnounced;
    m_bAnnounced = false;
    return announced;
}

bool NodeBinder::createAnnouncedNode(VESK::Container* parent, CPxNode& node) {
    CPxNode* parentNode = OwnNodeOf(parent);
    if (parentNode == nullptr || !parentNode->IsBound()) return false;
    CString parentPath;
    if (parentNode->GetPxPath(parentPath) <= 0 || parentPath != m_strAnnouncedPath) return false;

    // The parent's node is the announcing one: no walk down the path.
    CPxNode announcingNode(*parentNode);
    if (announcingNode.CreateSubNodeUnderFreeName(NodeNameFor(m_strAnnouncedName).c_str(), node) <= 0) return false;
    node.SetAliasName(m_strAnnouncedName.c_str());
    return true;
}
