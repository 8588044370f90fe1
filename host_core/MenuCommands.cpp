// An object's menu; see MenuCommands.h.
#include "MenuCommands.h"

namespace geo2d::host {

// Reads an object's menu by having the object fill its function group afresh and copying each item
// into a MenuEntry; MenuCommands filters that list, so it refills the group too.
std::vector<MenuEntry> MenuOf(VESK::PluginBase* object) {
    object->unRegisterFunctions();
    object->registerFunctions();
    std::vector<MenuEntry> entries;
    VESK::FunctionItemGroup* group = object->getRootItem();
    for (size_t i = 0; i < group->getItemCount(); ++i) {
        const VESK::FunctionItem& item = group->getItem(i);
        // Kind alone tells a separator; its name is not passed on.
        const bool separator = item.getKind() == VESK::FUNCTION_ITEM_SEPARATOR;
        entries.push_back({separator, separator ? std::string() : item.getName()});
    }
    return entries;
}

std::vector<std::string> MenuCommands(VESK::PluginBase* object) {
    std::vector<std::string> commands;
    for (const MenuEntry& entry : MenuOf(object))
        if (!entry.separator) commands.push_back(entry.caption);
    return commands;
}

}  // namespace geo2d::host
