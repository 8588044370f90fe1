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
#include <iterator>
#include <utility>
#include <vector>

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
// is destroyed, while all of them are still whole: each container, then its
// elements, then its child containers in order, as a recursion over the
// subtree would, but with a stack of its own so that any depth fits. An
// observer that removes anything meanwhile ends the announcements: the
// subtree may have lost parts, `child` included, and is not walked further.
// Returns false then.
bool announceSubtreeRemoval(Container* parent, Container* child) {
    const unsigned long long before = host::removalCount();
    std::vector<std::pair<Container*, size_t>> frames;
    auto announce = [&](Container* from, Container* container) {
        host::notifyTreeObservers([&](TreeObserver* observer) { observer->onChildRemoving(from, container); });
        if (host::removalCount() != before) return false;
        for (size_t i = 0; i < container->getElementCount(); ++i) {
            Element* element = container->getElement(i);
            host::notifyTreeObservers([&](TreeObserver* observer) { observer->onElementDetaching(container, element); });
            if (host::removalCount() != before) return false;
        }
        frames.emplace_back(container, 0);
        return true;
    };
    if (!announce(parent, child)) return false;
    while (!frames.empty()) {
        Container* container = frames.back().first;
        const size_t next = frames.back().second++;
        if (next >= container->getChildCount()) {
            frames.pop_back();
        } else if (!announce(container, container->getChild(next))) {
            return false;
        }
    }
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

// The recursive setVisible under way, if any: the containers whose children
// are still to be told, each with the next child and the value to carry.
// Only the outermost call walks; a container's setVisible(v, true) reached
// from the walk leaves its children to it, so the depth of the tree never
// becomes the depth of the stack. Observers and derived types are told in
// the order a recursion would tell them.
struct VisibilityFrame {
    Container* container;
    size_t next;
    bool visible;
};
std::vector<VisibilityFrame>* g_pVisibilityWalk = nullptr;

// Ends the walk also when a derived setVisible lets an exception through.
class VisibilityWalkScope {
public:
    explicit VisibilityWalkScope(std::vector<VisibilityFrame>& frames) { g_pVisibilityWalk = &frames; }
    VisibilityWalkScope(const VisibilityWalkScope&) = delete;
    VisibilityWalkScope& operator=(const VisibilityWalkScope&) = delete;
    ~VisibilityWalkScope() { g_pVisibilityWalk = nullptr; }
};

// Containers of a tree under destruction whose own destruction is still to
// come; only the outermost destruction works the list off, so that a deep
// tree is destroyed without a destructor call per level on the stack. Null
// while no tree is being destroyed.
std::vector<Container*>* g_pPendingDestruction = nullptr;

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

unsigned long long& host::shownGeneration() {
    static unsigned long long generation = 1;
    return generation;
}

Container::Container(const std::string& name, const std::string& guid) : PluginBase(name, guid) {}

Container::Container(const Container& other) : PluginBase(other), m_bVisible(other.m_bVisible) {
    if (other.m_pContainerManager != nullptr) other.m_pContainerManager->addContainer(this);
}

Container& Container::operator=(const Container& other) {
    if (this == &other) return *this;
    PluginBase::operator=(other);
    if (m_bVisible != other.m_bVisible) ++host::shownGeneration();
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
        ++host::shownGeneration();
        host::notifyTreeObservers([this](TreeObserver* observer) { observer->onVisibilityChanged(this); });
    }
    if (!recursive) return;
    if (g_pVisibilityWalk != nullptr) {
        g_pVisibilityWalk->push_back({this, 0, visible});
        return;
    }
    std::vector<VisibilityFrame> frames{{this, 0, visible}};
    VisibilityWalkScope scope(frames);
    // By position: a child's own setVisible may change the list. A removal
    // may have destroyed a container on the stack, so it ends the walk.
    const unsigned long long before = host::removalCount();
    while (!frames.empty() && host::removalCount() == before) {
        VisibilityFrame& frame = frames.back();
        if (frame.next >= frame.container->m_children.size()) {
            frames.pop_back();
            continue;
        }
        Container* child = frame.container->m_children[frame.next++];
        child->setVisible(frame.visible, true);
    }
}

bool Container::isVisible() const { return m_bVisible; }

// Two climbs, with no list: the first finds the nearest container above
// whose answer still holds (or the top) and the highest hidden one below
// it; the second gives each container on the way its answer, false up to
// and including that hidden one, the kept answer above it.
bool Container::isShownWithAncestors() const {
    const unsigned long long now = host::shownGeneration();
    if (m_nShownGeneration == now) return m_bShownWithAncestors;
    const Container* kept = nullptr;
    const Container* highestHidden = nullptr;
    for (const Container* c = this; c != nullptr; c = c->m_pParent) {
        if (c->m_nShownGeneration == now) {
            kept = c;
            break;
        }
        if (!c->isVisible()) highestHidden = c;
    }
    const bool above = kept == nullptr || kept->m_bShownWithAncestors;
    bool hidden = highestHidden != nullptr;
    for (const Container* c = this; c != kept; c = c->m_pParent) {
        c->m_bShownWithAncestors = !hidden && above;
        c->m_nShownGeneration = now;
        if (c == highestHidden) hidden = false;
    }
    return m_bShownWithAncestors;
}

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
    // A container without children is nobody's ancestor: no walk up the
    // tree for the usual case of a fresh child.
    if (child == nullptr || child->m_pParent == this) return;
    if (child->m_children.empty() ? child == this : isAncestorOrSelf(child, this)) return;
    if (Container* former = child->m_pParent) {
        const unsigned long long before = host::removalCount() + 1;
        former->removeAllChild(child, false);
        // Exactly one removal (its own) means the child is alive and free.
        if (host::removalCount() != before || child->m_pParent != nullptr) return;
    }
    child->m_pParent = this;
    ++host::shownGeneration();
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
    // From the back: removeAllChild takes the last child first.
    auto found = std::find(m_children.rbegin(), m_children.rend(), child);
    if (found == m_children.rend()) return;
    m_children.erase(std::next(found).base());
    ++host::removalCount();
    ++host::shownGeneration();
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
// container are gone already. The children go last first, each with its
// whole subtree before the next, as nested destructors would take them; the
// outermost destruction destroys them one after the other from a list.
void Container::releaseTree() {
    ++host::removalCount();
    ++host::shownGeneration();
    while (!m_elements.empty()) {
        Element* element = m_elements.back();
        m_elements.pop_back();
        element->setParentContainer(nullptr);
        destroyDetachedElement(element);
    }
    std::vector<Container*> pending;
    const bool outermost = g_pPendingDestruction == nullptr;
    if (outermost) g_pPendingDestruction = &pending;
    for (Container* child : m_children) {
        child->m_pParent = nullptr;
        g_pPendingDestruction->push_back(child);
    }
    m_children.clear();
    if (m_pParent != nullptr) {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParent = nullptr;
    }
    if (m_pContainerManager != nullptr) m_pContainerManager->removeContainer(this);
    if (!outermost) return;
    while (!pending.empty()) {
        Container* child = pending.back();
        pending.pop_back();
        destroyChild(child);
    }
    g_pPendingDestruction = nullptr;
}

void Container::unlinkElement(Element* element) {
    ++host::removalCount();
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), element), m_elements.end());
}

}  // namespace VESK
