// The workspace's managers: container managers, which borrow containers by
// name, and element managers, which create and own elements by name.
//
// Invariants of both, outside any call of their own:
// - the name-keyed map holds each object once, and the object points to
//   its own key in the map (m_pManagerKey): the map's node is the only
//   record of the key, so a manager of a million elements keeps no second
//   index of them;
// - an object in the manager points back to it (m_pContainerManager,
//   getElementManager()), and the manager clears that pointer when the object
//   leaves or the manager goes;
// - a container manager's active container, when set, is one it holds.
#include <cassert>
#include <string>

#include "platform/containers/NumberedNames.h"
#include "vesk/Framework.h"

namespace VESK {

// Only managers that were given a taken name make one.
class FreeKeySearch {
public:
    geo2d::containers::NumberedNames names;
};

namespace {

// Places the object under its name when that is free, else under name#2,
// name#3... the first free. The search's last look is at the key it gives,
// and that look's place is where the key goes in: adding an object costs a
// few descents of the map however many objects share its name.
template <class Map>
typename Map::iterator placeUnderFreeKey(Map& map, std::unique_ptr<FreeKeySearch>& search, const std::string& name,
                                         typename Map::mapped_type object) {
    auto at = map.lower_bound(name);
    if (at == map.end() || at->first != name) return map.emplace_hint(at, name, object);
    if (!search) search = std::make_unique<FreeKeySearch>();
    std::string key = search->names.FirstFree(name, [&map, &at](const std::string& candidate) {
        at = map.lower_bound(candidate);
        return at != map.end() && at->first == candidate;
    });
    return map.emplace_hint(at, std::move(key), object);
}

// Erases the entry, telling the search that its key is free again.
template <class Map>
void eraseKey(Map& map, typename Map::iterator entry, FreeKeySearch* search) {
    if (search == nullptr) {
        map.erase(entry);
        return;
    }
    const std::string key = entry->first;
    map.erase(entry);
    search->names.Released(key);
}

}  // namespace

// ---------------------------------------------------------------- containers

ContainerManager::ContainerManager(const std::string& name) : m_strName(name) {}

ContainerManager::~ContainerManager() {
    for (const auto& entry : m_containers) {
        Container* container = entry.second;
        if (container->m_pManagerKey == &entry.first) container->m_pManagerKey = nullptr;
        if (container->m_pContainerManager == this) container->m_pContainerManager = nullptr;
    }
}

const std::map<std::string, Container*>& ContainerManager::getContainerList() const { return m_containers; }

// The container's key, if any, may be another manager's: only an entry of
// this map under that key and with that container counts.
bool ContainerManager::holds(const Container* container) const {
    if (container->m_pManagerKey == nullptr) return false;
    auto found = m_containers.find(*container->m_pManagerKey);
    return found != m_containers.end() && found->second == container;
}

void ContainerManager::addContainer(Container* container) {
    if (container == nullptr || holds(container)) return;
    ContainerManager* former = container->m_pContainerManager;
    if (former != nullptr && former != this) former->removeContainer(container);
    auto placed = placeUnderFreeKey(m_containers, m_pFreeKeys, container->getName(), container);
    container->m_pManagerKey = &placed->first;
    container->m_pContainerManager = this;
}

void ContainerManager::removeContainer(Container* container) {
    if (container == nullptr || container->m_pManagerKey == nullptr) return;
    // As holds(), with the entry found kept for the erase.
    auto found = m_containers.find(*container->m_pManagerKey);
    if (found == m_containers.end() || found->second != container) return;
    eraseKey(m_containers, found, m_pFreeKeys.get());
    container->m_pManagerKey = nullptr;
    if (m_pActive == container) m_pActive = nullptr;
    if (container->m_pContainerManager == this) container->m_pContainerManager = nullptr;
}

void ContainerManager::setActiveContainer(Container* container) {
    if (container == nullptr) {
        m_pActive = nullptr;
        return;
    }
    if (!holds(container)) addContainer(container);
    if (!holds(container)) return;
    m_pActive = container;
}

Container* ContainerManager::getActiveContainer() const { return m_pActive; }

// ---------------------------------------------------------------- elements

ElementManager::ElementManager(const std::string& name) : m_strName(name) {}

ElementManager::~ElementManager() {
    while (!m_elements.empty()) {
        const size_t before = m_elements.size();
        destroyElement(m_elements.begin()->second);
        // Only a destroyElement of a derived manager could leave it; this
        // manager is past that part, so the base one ran.
        assert(m_elements.size() < before);
        (void)before;
    }
}

Element* ElementManager::createElement(const std::string& name, const std::string& type) {
    ElementCreator* creator = ElementCreator::getSingletonPtr();
    if (creator == nullptr) return nullptr;
    ElementFactory* factory = creator->getFactory(type);
    if (factory == nullptr) return nullptr;
    Element* element = factory->createInstance(name);
    if (element == nullptr) return nullptr;
    element->setCreatorFactory(factory);
    addElement(element);
    return element;
}

void ElementManager::addElement(Element* element) {
    if (element == nullptr || element->m_pElementManager == this) return;
    if (ElementManager* former = element->m_pElementManager) former->forget(element);
    auto placed = placeUnderFreeKey(m_elements, m_pFreeKeys, element->getName(), element);
    element->m_pElementManager = this;
    element->m_pManagerKey = &placed->first;
}

void ElementManager::destroyElement(Element* element) {
    if (element == nullptr || element->m_pElementManager != this) return;
    if (Container* parent = element->getParentContainer()) {
        // An observer told of the detaching may destroy the element: only
        // its key, copied, and its address are looked at afterwards.
        const std::string key = *element->m_pManagerKey;
        parent->detachObject(element, false);
        auto still = m_elements.find(key);
        if (still == m_elements.end() || still->second != element) return;
    }
    forget(element);
    if (ElementFactory* factory = element->getCreatorFactory())
        factory->destroyInstance(element);
    else
        delete element;
}

int ElementManager::getElementCount() const { return static_cast<int>(m_elements.size()); }

const std::map<std::string, Element*>& ElementManager::getElementMap() const { return m_elements; }

void ElementManager::forget(Element* element) {
    if (element->m_pElementManager != this) return;
    eraseKey(m_elements, m_elements.find(*element->m_pManagerKey), m_pFreeKeys.get());
    element->m_pElementManager = nullptr;
    element->m_pManagerKey = nullptr;
}

}  // namespace VESK
