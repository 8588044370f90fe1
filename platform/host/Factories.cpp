// Factories of containers and elements, support filters, and the two
// registries that find factories by GUID and by family.
//
// A registry borrows its factories. Each registry is a singleton while one
// object of its class exists: the first constructed is the one that
// getSingletonPtr() answers until it is destroyed.
#include <cassert>
#include <utility>

#include "vesk/Framework.h"

namespace VESK {
namespace {

// Looks up container and element factories by GUID or by family, in two registries that work
// alike. A factory enters through registerFactory() and leaves through unregisterFactory() or its
// own destructor, which calls forgetFactory() on the current singleton. getFactory() remembers the
// map entry it found last, and whatever erases entries must drop that memory first. Because a
// lookup writes this memory even though it is const, calls on one registry from several threads
// need to be serialised by the callers.
ContainerCreator* g_containerCreator = nullptr;
ElementCreator* g_elementCreator = nullptr;

// Returns a separate map, so later registrations do not alter it, but the factories in it are
// still borrowed. The source is walked in key order, which makes the end of the result the right
// hint for each insertion.
template <class Factory>
std::map<std::string, Factory*> factoriesOfFamily(const std::map<std::string, Factory*>& factories,
                                                  const std::string& family) {
    std::map<std::string, Factory*> result;
    for (const auto& entry : factories)
        if (entry.second->getType() == family) result.emplace_hint(result.end(), entry.first, entry.second);
    return result;
}

// Searches by pointer and not by GUID. That finds the factory under whatever key it was stored,
// calls nothing on an object that may be in its destructor, and spares another factory that has
// since taken over the same GUID.
template <class Factory>
void eraseFactory(std::map<std::string, Factory*>& factories, const Factory* factory) {
    for (auto it = factories.begin(); it != factories.end();) {
        if (it->second == factory)
            it = factories.erase(it);
        else
            ++it;
    }
}

}  // namespace

// ---------------------------------------------------------------- filters

ContainerSupportFilter::ContainerSupportFilter(int supportType) : m_nSupportType(supportType) {}

ContainerSupportFilter::~ContainerSupportFilter() = default;

int ContainerSupportFilter::getContainerSupportType() const { return m_nSupportType; }

void ContainerSupportFilter::setContainerSupportType(int supportType) { m_nSupportType = supportType; }

// ---------------------------------------------------------------- factories

ContainerFactory::ContainerFactory(const std::string& type, const std::string& guid, std::string text)
    : m_strType(type), m_strGuid(guid), m_strText(std::move(text)) {}

ContainerFactory::~ContainerFactory() {
    // The registry may already be gone, in which case there is nothing to leave. Factories and
    // registry can therefore be destroyed in either order.
    if (ContainerCreator* creator = ContainerCreator::getSingletonPtr()) creator->forgetFactory(this);
}

const std::string& ContainerFactory::getType() const { return m_strType; }
const std::string& ContainerFactory::getGuid() const { return m_strGuid; }
const ContainerFunction& ContainerFactory::getContainerFunction() { return m_function; }
const ContainerSupportFilter* ContainerFactory::getContainerChildSupportFilter() { return m_pChildFilter; }
const ContainerSupportFilter* ContainerFactory::getElementSupportFilter() { return m_pElementFilter; }
const ContainerSupportFilter* ContainerFactory::getParentSupportFilter() { return m_pParentFilter; }
void ContainerFactory::setUserObject(ZAV::UserDefinedObject* object) { m_pUserObject = object; }
ZAV::UserDefinedObject* ContainerFactory::getUserObject() { return m_pUserObject; }

ElementFactory::ElementFactory(const std::string& type, const std::string& guid, std::string text)
    : m_strType(type), m_strGuid(guid), m_strText(std::move(text)) {}

ElementFactory::~ElementFactory() {
    if (ElementCreator* creator = ElementCreator::getSingletonPtr()) creator->forgetFactory(this);
}

const std::string& ElementFactory::getType() const { return m_strType; }
const std::string& ElementFactory::getGuid() const { return m_strGuid; }
const ContainerFunction& ElementFactory::getContainerFunction() { return m_function; }
void ElementFactory::setUserObject(ZAV::UserDefinedObject* object) { m_pUserObject = object; }
ZAV::UserDefinedObject* ElementFactory::getUserObject() { return m_pUserObject; }

// ---------------------------------------------------------------- registries

ContainerCreator::ContainerCreator() {
    assert(g_containerCreator == nullptr && "one container registry at a time");
    // Where assert is compiled out, a second registry leaves the first in place as the singleton.
    // The matching test in the destructor stops that second one from clearing the pointer to the
    // first.
    if (g_containerCreator == nullptr) g_containerCreator = this;
}

ContainerCreator::~ContainerCreator() {
    if (g_containerCreator == this) g_containerCreator = nullptr;
}

ContainerCreator* ContainerCreator::getSingletonPtr() { return g_containerCreator; }

void ContainerCreator::registerFactory(ContainerFactory* factory) {
    // Keeping null out of the map lets getFactoryList() dereference each entry without a check.
    if (factory == nullptr) return;
    // Registering a second factory with the same GUID replaces the pointer inside the existing map
    // entry. m_pLastFound points to the entry, not the factory, so it sees the new one and needs
    // no reset.
    m_factories[factory->getGuid()] = factory;
}

void ContainerCreator::unregisterFactory(const std::string& guid) {
    // The remembered entry may be the one about to be erased, and would then dangle. Resetting it
    // in every case costs at most one extra map search.
    m_pLastFound = nullptr;
    m_factories.erase(guid);
}

ContainerFactory* ContainerCreator::getFactory(const std::string& guid) const {
    // Repeated requests for one GUID cost a string comparison instead of a map search. A failed
    // lookup leaves the remembered entry as it was.
    if (m_pLastFound && m_pLastFound->first == guid) return m_pLastFound->second;
    auto found = m_factories.find(guid);
    if (found == m_factories.end()) return nullptr;
    // The address of a std::map entry stays valid while other entries come and go, so only erasing
    // calls have to reset it.
    m_pLastFound = &*found;
    return found->second;
}

std::map<std::string, ContainerFactory*> ContainerCreator::getFactoryList(const std::string& family) const {
    return factoriesOfFamily(m_factories, family);
}

void ContainerCreator::forgetFactory(const ContainerFactory* factory) {
    // Reset before erasing, as in unregisterFactory(), since this factory's entry may be the
    // remembered one.
    m_pLastFound = nullptr;
    eraseFactory(m_factories, factory);
}

ElementCreator::ElementCreator() {
    assert(g_elementCreator == nullptr && "one element registry at a time");
    if (g_elementCreator == nullptr) g_elementCreator = this;
}

ElementCreator::~ElementCreator() {
    if (g_elementCreator == this) g_elementCreator = nullptr;
}

ElementCreator* ElementCreator::getSingletonPtr() { return g_elementCreator; }

void ElementCreator::registerFactory(ElementFactory* factory) {
    if (factory == nullptr) return;
    m_factories[factory->getGuid()] = factory;
}

void ElementCreator::unregisterFactory(const std::string& guid) {
    // The element registry follows the same rule: forget the remembered entry before any entry is
    // erased.
    m_pLastFound = nullptr;
    m_factories.erase(guid);
}

ElementFactory* ElementCreator::getFactory(const std::string& guid) const {
    if (m_pLastFound && m_pLastFound->first == guid) return m_pLastFound->second;
    auto found = m_factories.find(guid);
    if (found == m_factories.end()) return nullptr;
    m_pLastFound = &*found;
    return found->second;
}

std::map<std::string, ElementFactory*> ElementCreator::getFactoryList(const std::string& family) const {
    return factoriesOfFamily(m_factories, family);
}

void ElementCreator::forgetFactory(const ElementFactory* factory) {
    // Runs from ~ElementFactory, so the pointer serves only for comparison and the factory is not
    // called.
    m_pLastFound = nullptr;
    eraseFactory(m_factories, factory);
}

}  // namespace VESK
