// Objects, their menus of functions and the plug-in base with its display
// name. The host builds no native menus on this platform: a menu is the
// ordered list of items that an object publishes, read back by the host.
#include <iterator>
#include <unordered_set>
#include <utility>

#include "TreeNotify.h"
#include "vesk/Framework.h"

namespace VESK {

// ---------------------------------------------------------------- Object

namespace {

// Type GUIDs and class names, one copy of each text for the whole process:
// a workspace of a million objects holds a handful of types. Never
// destroyed, so that objects with static storage in other modules, which may
// go after this module's statics, still find their texts.
// The few texts asked for last are tried first: an object asks for its
// type's GUID and class name, and a tree being rebuilt holds few types.
const std::string* sharedText(const std::string& text) {
    static auto* texts = new std::unordered_set<std::string>;
    static const std::string* recent[4] = {};
    static size_t next = 0;
    for (const std::string* known : recent)
        if (known && *known == text) return known;
    const std::string* shared = &*texts->insert(text).first;
    recent[next] = shared;
    next = (next + 1) % std::size(recent);
    return shared;
}

const std::string* noClassName() {
    static const std::string* const empty = sharedText(std::string());
    return empty;
}

}  // namespace

Object::Object(const std::string& name, const std::string& guid)
    : m_strName(name), m_pGUID(sharedText(guid)), m_pClassName(noClassName()) {}

Object::~Object() = default;

const std::string& Object::getName() const { return m_strName; }
const std::string& Object::getDescription() const { return m_strDescription; }
const std::string& Object::getGUID() const { return *m_pGUID; }
const std::string& Object::getClassName() const { return *m_pClassName; }
void Object::setClassName(const std::string& className) { m_pClassName = sharedText(className); }
void Object::setDescription(const std::string& description) { m_strDescription = description; }

// ---------------------------------------------------------------- menus

FunctionItem::FunctionItem(FunctionItemType kind, const std::string& name) : m_kind(kind), m_strName(name) {}

FunctionItem::~FunctionItem() = default;

namespace {

// A group copies the whole menu beneath it, sub-groups included.
std::unique_ptr<FunctionItem> copyItem(const FunctionItem& item) {
    if (const auto* group = dynamic_cast<const FunctionItemGroup*>(&item))
        return std::make_unique<FunctionItemGroup>(*group);
    return std::make_unique<FunctionItem>(item);
}

}  // namespace

FunctionItemGroup::FunctionItemGroup(const std::string& name) : FunctionItem(FUNCTION_ITEM_GROUP, name) {}

FunctionItemGroup::FunctionItemGroup(const FunctionItemGroup& other) : FunctionItem(other) {
    m_items.reserve(other.m_items.size());
    for (const auto& item : other.m_items) m_items.push_back(copyItem(*item));
}

FunctionItemGroup& FunctionItemGroup::operator=(const FunctionItemGroup& other) {
    if (this == &other) return *this;
    // Copied before the old items go: other may be one of them.
    std::vector<std::unique_ptr<FunctionItem>> items;
    items.reserve(other.m_items.size());
    for (const auto& item : other.m_items) items.push_back(copyItem(*item));
    FunctionItem::operator=(other);
    m_items = std::move(items);
    return *this;
}

FunctionItemGroup::~FunctionItemGroup() = default;

FunctionItem* FunctionItemGroup::appendItem(FunctionItemType kind, const std::string& name) {
    // A group item is a group of its own, so that a plug-in can fill it.
    if (kind == FUNCTION_ITEM_GROUP)
        m_items.push_back(std::make_unique<FunctionItemGroup>(name));
    else
        m_items.push_back(std::make_unique<FunctionItem>(kind, name));
    return m_items.back().get();
}

void FunctionItemGroup::removeAllItems() { m_items.clear(); }

FunctionItemManager::FunctionItemManager() = default;

FunctionItemManager::~FunctionItemManager() = default;

void FunctionItemManager::onExecute(const std::string& name, unsigned int value, long param) {
    (void)name;
    (void)value;
    (void)param;
}

void FunctionItemManager::registerFunctions() {}

void FunctionItemManager::unRegisterFunctions() { m_rootItem.removeAllItems(); }

HMENU FunctionItemManager::getHMenu() { return nullptr; }

unsigned int FunctionItemManager::_getNextMenuUINT() { return ++m_nNextMenuUINT; }

void FunctionItemManager::genMenu() {}

FunctionItemGroup* FunctionItemManager::getRootItem() { return &m_rootItem; }

// ---------------------------------------------------------------- PluginBase

PluginBase::PluginBase(const std::string& name, const std::string& guid) : Object(name, guid) {}

PluginBase::~PluginBase() = default;

const std::string& PluginBase::getDisplayName() const { return m_strDisplayName; }

void PluginBase::setDisplayName(const std::string& displayName) {
    if (displayName == m_strDisplayName) return;
    m_strDisplayName = displayName;
    host::notifyTreeObservers([this](TreeObserver* observer) { observer->onDisplayNameChanged(this); });
}

}  // namespace VESK
