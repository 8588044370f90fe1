// The workspace: the singleton that owns the named container managers and
// the default element manager, and keeps the tree observers.
//
// It is the singleton from its construction until the start of its
// destruction (the first one constructed, when a host makes two). Its
// teardown destroys the element manager first, so that elements leave their
// containers while the container managers still exist, then the container
// managers, which clear the pointers of the containers they held.
#include <algorithm>
#include <cassert>

#include "vesk/Framework.h"

namespace VESK {
namespace {

Workspace* g_workspace = nullptr;

}  // namespace

Workspace::Workspace() {
    assert(g_workspace == nullptr && "one workspace at a time");
    if (g_workspace == nullptr) g_workspace = this;
}

Workspace::~Workspace() {
    if (g_workspace == this) g_workspace = nullptr;
    m_defaultElementManager.reset();
    m_containerManagers.clear();
}

Workspace* Workspace::getSingletonPtr() { return g_workspace; }

ContainerManager* Workspace::getContainerManager(const std::string& name) {
    auto found = m_containerManagers.find(name);
    return found == m_containerManagers.end() ? nullptr : found->second.get();
}

ElementManager* Workspace::getDefaultElementManager() { return m_defaultElementManager.get(); }

ContainerManager* Workspace::createContainerManager(const std::string& name) {
    std::unique_ptr<ContainerManager>& slot = m_containerManagers[name];
    if (!slot) slot = std::make_unique<ContainerManager>(name);
    return slot.get();
}

void Workspace::destroyContainerManager(const std::string& name) { m_containerManagers.erase(name); }

ElementManager* Workspace::createDefaultElementManager() {
    if (!m_defaultElementManager) m_defaultElementManager = std::make_unique<ElementManager>();
    return m_defaultElementManager.get();
}

void Workspace::destroyDefaultElementManager() { m_defaultElementManager.reset(); }

void Workspace::addTreeObserver(TreeObserver* observer) {
    if (observer == nullptr || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return;
    m_observers.push_back(observer);
}

void Workspace::removeTreeObserver(TreeObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

}  // namespace VESK
