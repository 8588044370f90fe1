// Containers: the workspace tree. A container owns its children, lists the
// elements attached to it, and is kept in a container manager.
//
// Invariants, outside any call of its own:
// - child->m_pParent == this exactly for the containers in m_children, and
//   each of them appears there once;
// - element->getParentContainer() == this exactly for the elements in
//   m_elements, and each of them appears there once;
// - there are no cycles: no container is its own ancestor.
//
// Observers are told inside the calls that change the tree. They may change
// the tree themselves while being told, so every operation finds the child
// or element again after an announcement instead of keeping a position.
#include <algorithm>
#include <cassert>

#include "TreeNotify.h"
#include "vesk/Framework.h"

namespace VESK {
namespace {

// Destroys an element that has left its container. An element held by a
// manager is the manager's to destroy; one that is not was the container's.
void destroyDetachedElement(Element* element) {
    assert(element->getParentContainer() == nullptr);
    if (ElementManager* manager = element->getElementManager()) {
        manager->destroyElement(element);
    } else if (ElementFactory* factory = element->getCreatorFactory()) {
        factory->destroyInstance(element);
    } else {
        delete element;
    }
}

// Announces, top down, every container and element that goes when `child`
// is destroyed, while all of them are still whole. An observer that removes
// anything meanwhile ends the announcements: the subtree may have lost
// parts, `child` included, and is not walked further. Returns false then.
bool announceSubtreeRemoval(Container* parent, Container* child) {
    const unsigned long long before = host::removalCount();
    host::notifyTreeObservers([&](TreeObserver* observer) { observer->onChildRemoving(parent, child); });
    if (host::removalCount() != before) return false;
    for (size_t i = 0; i < child->getElementCount(); ++i) {
        Element* element = child->getElement(i);
        host::notifyTreeObservers([&](TreeObserver* observer) { observer->onElementDetaching(child, element); });
        if (host::removalCount() != before) return false;
    }
    for (size_t i = 0; i < child->getChildCount(); ++i)
        if (!announceSubtreeRemoval(child, child->getChild(i))) return false;
    return true;
}

// Lists of children and elements grow by half again rather than double: a
// layer holds a handful of elements, and a doubled list holds up to twice as
// many slots as it needs, on every layer of a large workspace.
template <class T>
void append(std::vector<T*>& list, T* item) {
    if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 2 + 1);
    list.push_back(item);
}

// By address only: `child` may be gone.
bool isChildOf(const Container* parent, const Container* child) {
    for (size_t i = 0; i < parent->getChildCount(); ++i)
        if (parent->getChild(i) == child) return true;
    return false;
}

bool isAncestorOrSelf(const Container* candidate, const Container* of) {
    for (const Container* c = of; c != nullptr; c = c->getParent())
        if (c == candidate) return true;
    return false;
}

}  // namespace

unsigned long long& host::removalCount() {
    static unsigned long long count = 0;
    return count;
}

Container::Container(const std::string& name, const std::string& guid) : PluginBase(name, guid) {}

Container::Container(const Container& other) : PluginBase(other), m_bVisible(other.m_bVisible) {
    if (other.m_pContainerManager != nullptr) other.m_pContainerManager->addContainer(this);
}

Container& Container::operator=(const Container& other) {
    if (this == &other) return *this;
    PluginBase::operator=(other);
    m_bVisible = other.m_bVisible;
    if (other.m_pContainerManager != m_pContainerManager) {
        if (m_pContainerManager != nullptr) m_pContainerManager->removeContainer(this);
        if (other.m_pContainerManager != nullptr) other.m_pContainerManager->addContainer(this);
    }
    return *this;
}

Container::~Container() { releaseTree(); }

void Container::setVisible(bool visible, bool recursive) {
    if (visible != m_bVisible) {
        m_bVisible = visible;
        host::notifyTreeObservers([this](TreeObserver* observer) { observer->onVisibilityChanged(this); });
    }
    if (!recursive) return;
    // By position: a child's own setVisible may change the list.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->setVisible(visible, true);
}

bool Container::isVisible() const { return m_bVisible; }

Container* Container::getParent() const { return m_pParent; }

Container* Container::createChild(const std::string& name, const std::string& type) {
    ContainerCreator* creator = ContainerCreator::getSingletonPtr();
    if (creator == nullptr) return nullptr;
    ContainerFactory* factory = creator->getFactory(type);
    if (factory == nullptr) return nullptr;
    Container* child = factory->createInstance(name);
    if (child == nullptr) return nullptr;
    child->setCreatorFactory(factory);
    child->m_pParent = this;
    append(m_children, child);
    if (m_pContainerManager != nullptr) m_pContainerManager->addContainer(child);
    const unsigned long long before = host::removalCount();
    host::notifyTreeObservers([&](TreeObserver* observer) { observer->onChildCreated(this, child); });
    // An observer may have taken the new child away; the caller must not get
    // a pointer to a container that may be gone.
    if (host::removalCount() != before && !isChildOf(this, child)) return nullptr;
    return child;
}

void Container::removeAllChild(bool destroy) {
    while (!m_children.empty()) takeOutChild(m_children.back(), destroy);
}

void Container::removeAllChild(Container* child, bool destroy) {
    if (child == nullptr || child->m_pParent != this) return;
    takeOutChild(child, destroy);
}

void Container::addChild(Container* child) {
    if (child == nullptr || child->m_pParent == this || isAncestorOrSelf(child, this)) return;
    if (Container* former = child->m_pParent) {
        const unsigned long long before = host::removalCount() + 1;
        former->removeAllChild(child, false);
        // Exactly one removal (its own) means the child is alive and free.
        if (host::removalCount() != before || child->m_pParent != nullptr) return;
    }
    child->m_pParent = this;
    append(m_children, child);
    if (m_pContainerManager != nullptr) m_pContainerManager->addContainer(child);
    host::notifyTreeObservers([&](TreeObserver* observer) { observer->onChildCreated(this, child); });
}

void Container::attachObject(Element* element) {
    if (element == nullptr || element->getParentContainer() == this) return;
    if (Container* former = element->getParentContainer()) {
        const unsigned long long before = host::removalCount() + 1;
        former->detachObject(element, false);
        // Exactly one removal (its own) means the element is alive and free.
        if (host::removalCount() != before || element->getParentContainer() != nullptr) return;
    }
    append(m_elements, element);
    element->setParentContainer(this);
    host::notifyTreeObservers([&](TreeObserver* observer) { observer->onElementAttached(this, element); });
}

void Container::detachObject(Element* element, bool destroy) {
    if (element == nullptr || element->getParentContainer() != this) return;
    host::notifyTreeObservers([&](TreeObserver* observer) { observer->onElementDetaching(this, element); });
    auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end()) return;
    m_elements.erase(found);
    ++host::removalCount();
    element->setParentContainer(nullptr);
    if (destroy) destroyDetachedElement(element);
}

// Precondition: child is a child of this container. Announces, then takes
// the child out if it is still there, then destroys it if asked to.
void Container::takeOutChild(Container* child, bool destroy) {
    assert(child != nullptr && child->m_pParent == this);
    if (destroy)
        announceSubtreeRemoval(this, child);
    else
        host::notifyTreeObservers([&](TreeObserver* observer) { observer->onChildRemoving(this, child); });
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) return;
    m_children.erase(found);
    ++host::removalCount();
    child->m_pParent = nullptr;
    if (destroy) destroyChild(child);
}

// Precondition: child has no parent any more.
void Container::destroyChild(Container* child) {
    assert(child->m_pParent == nullptr);
    if (ContainerFactory* factory = child->getCreatorFactory())
        factory->destroyInstance(child);
    else
        delete child;
}

// The end of a container: its elements, its children, its place in the
// parent and in the manager. Nothing is announced: the derived parts of this
// container are gone already.
void Container::releaseTree() {
    ++host::removalCount();
    while (!m_elements.empty()) {
        Element* element = m_elements.back();
        m_elements.pop_back();
        element->setParentContainer(nullptr);
        destroyDetachedElement(element);
    }
    while (!m_children.empty()) {
        Container* child = m_children.back();
        m_children.pop_back();
        child->m_pParent = nullptr;
        destroyChild(child);
    }
    if (m_pParent != nullptr) {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParent = nullptr;
    }
    if (m_pContainerManager != nullptr) m_pContainerManager->removeContainer(this);
}

void Container::unlinkElement(Element* element) {
    ++host::removalCount();
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), element), m_elements.end());
}

}  // namespace VESK
