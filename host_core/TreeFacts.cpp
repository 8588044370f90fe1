// What a host shows of the tree; see TreeFacts.h.
#include "TreeFacts.h"

#include "NodeBinder.h"
#include "WorkspaceRecord.h"
#include "kernel/MessageKernel.h"
#include "plugin/Geo2DConstants.h"
#include "pxnode/PxNode.h"

namespace geo2d::host {

// Gathers the facts through this file's own lookups and the binder's helpers. The object is
// dereferenced unchecked, so it must not be null; an object without a node still gets facts, with
// bound false and an empty alias.
ObjectFacts FactsOf(VESK::PluginBase* object, const ObjectIndex& index) {
    ObjectFacts facts;
    facts.id = index.IdOf(object);
    auto* container = dynamic_cast<VESK::Container*>(object);
    facts.layer = container != nullptr;
    facts.displayName = object->getDisplayName();
    facts.bound = BoundNodeOf(object) != nullptr;
    facts.alias = AliasOf(object);
    facts.typeName = TypeNameOf(object);
    facts.guid = object->getGUID();
    facts.visible = IsVisibleItself(object);
    facts.hiddenAbove = IsHiddenAbove(object);
    // An element keeps the default of 0. The count equals the size of the list ChildrenOf returns,
    // without building it.
    if (container) facts.children = container->getChildCount() + container->getElementCount();
    return facts;
}

std::vector<VESK::PluginBase*> ChildrenOf(VESK::PluginBase* object) {
    std::vector<VESK::PluginBase*> children;
    auto* container = dynamic_cast<VESK::Container*>(object);
    if (!container) return children;
    children.reserve(container->getChildCount() + container->getElementCount());
    for (size_t i = 0; i < container->getChildCount(); ++i) children.push_back(container->getChild(i));
    for (size_t i = 0; i < container->getElementCount(); ++i) children.push_back(container->getElement(i));
    return children;
}

// Walks up from the object collecting names nearest first, then joins them in reverse so the path
// reads from the top down.
std::string ShortLabel(VESK::PluginBase* object, const ObjectIndex& index) {
    constexpr size_t kShown = 5;
    std::vector<VESK::PluginBase*> names;  // nearest the object first
    VESK::Container* parent = dynamic_cast<VESK::Container*>(object);
    if (auto* element = dynamic_cast<VESK::Element*>(object)) {
        names.push_back(element);
        parent = element->getParentContainer();
    }
    // The container without a parent is never named, so the root itself shows as "/". The walk
    // stops at six names, one more than kShown, which is enough to know the path is too long.
    for (VESK::Container* c = parent; c && c->getParent() && names.size() <= kShown; c = c->getParent())
        names.push_back(c);
    std::string path = names.size() > kShown ? "/…" : "";
    // Five names are shown whole; with six or more, the four nearest the object stay after "/…",
    // so /A/B/C/D/E/F becomes /…/C/D/E/F.
    if (names.size() > kShown) names.resize(kShown - 1);
    for (size_t i = names.size(); i-- > 0;) path += "/" + EscapePathPart(names[i]->getDisplayName());
    return "#" + std::to_string(index.IdOf(object)) + " " + (path.empty() ? "/" : path);
}

// Layers and elements have separate factory registers, so the object's class picks which one is
// asked for its GUID. A missing register or factory gives an empty name.
std::string TypeNameOf(VESK::PluginBase* object) {
    const std::string& guid = object->getGUID();
    if (dynamic_cast<VESK::Container*>(object)) {
        auto* creator = VESK::ContainerCreator::getSingletonPtr();
        if (VESK::ContainerFactory* factory = creator ? creator->getFactory(guid) : nullptr)
            return factory->getContainerFunction().typeName;
    } else {
        auto* creator = VESK::ElementCreator::getSingletonPtr();
        if (VESK::ElementFactory* factory = creator ? creator->getFactory(guid) : nullptr)
            return factory->getContainerFunction().typeName;
    }
    return std::string();
}

std::string AliasOf(VESK::PluginBase* object) {
    CString alias;
    if (CPxNode* node = BoundNodeOf(object)) node->GetAliasName(alias);
    return alias.str();
}

// The answer is the listener's array, valid until the next query: copied.
std::vector<VESK::Element*> QueryVisibleElements() {
    VESK::Element** elements = nullptr;
    long count = 0;
    // The listener writes its answer through the addresses of these two locals, so it is read as
    // soon as the call returns.
    ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                   MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&elements),
                                                   reinterpret_cast<LONG_PTR>(&count));
    // With no answer the locals keep null and 0, which gives an empty list. Only the pointers are
    // copied; the elements stay borrowed.
    if (!elements || count <= 0) return {};
    return std::vector<VESK::Element*>(elements, elements + count);
}

}  // namespace geo2d::host
