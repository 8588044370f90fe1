// The checks of a move; see MoveRules.h.
#include "MoveRules.h"

#include "NodeBinder.h"
#include "TreeFacts.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DModule.h"

namespace geo2d::host {
namespace {

// Walks the filter's entries until one matches the GUID. With needsName an entry without a name is
// passed over rather than ending the search, so a later named entry with the same GUID still
// counts.
bool ListedBy(const VESK::ContainerSupportFilter& filter, const std::string& guid, bool needsName) {
    ZAV::MapIterator<std::string, VESK::Object> objects = filter.getIterator();
    while (objects.hasMoreElements()) {
        const VESK::Object* object = objects.getNext();
        if (object && object->getGUID() == guid && (!needsName || !object->getName().empty())) return true;
    }
    return false;
}

// The excluded type and the root's type are ruled out before the search, so being registered in
// the layer family does not make them admissible. Without a creator no type counts as registered.
bool RegisteredLayerType(const std::string& guid) {
    VESK::ContainerCreator* creator = VESK::ContainerCreator::getSingletonPtr();
    if (!creator || guid == GUID_EXCLUDED_CONTAINER || guid == GUID_LAYER_ROOT) return false;
    // The first factory with this GUID decides: when its typeName is empty the answer is false and
    // the rest are not looked at.
    for (const auto& entry : creator->getFactoryList(module::kLayerFamily))
        if (entry.second && entry.second->getGuid() == guid) return !entry.second->getContainerFunction().typeName.empty();
    return false;
}

bool RegisteredElementType(const std::string& guid) {
    VESK::ElementCreator* creator = VESK::ElementCreator::getSingletonPtr();
    if (!creator) return false;
    for (const auto& entry : creator->getFactoryList(module::kElementFamily))
        if (entry.second && entry.second->getGuid() == guid) return !entry.second->getContainerFunction().typeName.empty();
    return false;
}

// Elements are not containers and so give false; a container counts as the root just by having no
// parent.
bool IsRoot(VESK::PluginBase* object) {
    auto* container = dynamic_cast<VESK::Container*>(object);
    return container && !container->getParent();
}

// object itself, or the first of its ancestors that is `above`.
bool AtOrBelow(VESK::PluginBase* object, VESK::Container* above) {
    VESK::Container* at = dynamic_cast<VESK::Container*>(object);
    // An element is no container, so its walk up starts at the layer that holds it.
    if (auto* element = dynamic_cast<VESK::Element*>(object)) at = element->getParentContainer();
    for (; at; at = at->getParent())
        if (at == above) return true;
    return false;
}

// Singular, because MoveRefusal appends the plural s itself.
std::string KindOf(VESK::PluginBase* object) { return dynamic_cast<VESK::Element*>(object) ? u8"element" : u8"layer"; }

}  // namespace

// The add dialogs offer a type listed by the child filter only when it has
// a name; the element dialog offers nameless listed types too.
bool LayerAdmits(const std::string& parentGuid, const std::string& guid, bool layer) {
    // A parent type that no factory is registered for admits nothing, the same as a factory
    // without a filter.
    VESK::ContainerCreator* creator = VESK::ContainerCreator::getSingletonPtr();
    VESK::ContainerFactory* factory = creator ? creator->getFactory(parentGuid) : nullptr;
    if (!factory) return false;
    const VESK::ContainerSupportFilter* filter =
        layer ? factory->getContainerChildSupportFilter() : factory->getElementSupportFilter();
    if (!filter) return false;
    switch (filter->getContainerSupportType()) {
        case 1:
            // layer is passed as needsName: a listed layer type must have a name, a listed element
            // type need not.
            return ListedBy(*filter, guid, layer);
        case 2:
            return layer ? RegisteredLayerType(guid) : RegisteredElementType(guid);
        default:
            return false;
    }
}

// The order of the checks matters: null is ruled out before anything is read, and the parent is
// known to be a container before its ancestors and its type are used. The first check that fails
// gives the message.
std::string MoveRefusal(VESK::PluginBase* object, VESK::PluginBase* newParent, const ObjectIndex& index) {
    if (!object || !newParent) return u8"there is no such object";
    if (IsRoot(object)) return u8"the root cannot be moved";
    if (!BoundNodeOf(object)) return ShortLabel(object, index) + u8" is not kept in the workspace";
    auto* parent = dynamic_cast<VESK::Container*>(newParent);
    if (!parent) return ShortLabel(newParent, index) + u8" is an element; only a layer or the root holds objects";
    if (!BoundNodeOf(parent)) return ShortLabel(parent, index) + u8" is not kept in the workspace";
    const bool layer = dynamic_cast<VESK::Container*>(object) != nullptr;
    // Without this check a layer could end up below itself, cut off from the root. If Roads holds
    // Bridges, moving Roads under Bridges walks up from Bridges, meets Roads and is refused. An
    // element holds nothing, so it skips this.
    if (layer && AtOrBelow(parent, static_cast<VESK::Container*>(object)))
        return parent == object ? ShortLabel(object, index) + u8" cannot be moved into itself"
                                : ShortLabel(parent, index) + u8" lies inside " + ShortLabel(object, index) +
                                      u8", which cannot be moved into its own layers";
    if (!LayerAdmits(parent->getGUID(), object->getGUID(), layer))
        return ShortLabel(parent, index) + u8" (" + TypeNameOf(parent) + u8") does not take " + KindOf(object) +
               u8"s of the type " + TypeNameOf(object);
    return std::string();
}

}  // namespace geo2d::host
