// The commands of an object's menu; see MenuCommands.h.
#include "MenuCommands.h"

namespace geo2d::host {

std::vector<std::string> MenuCommands(VESK::PluginBase* object) {
    object->unRegisterFunctions();
    object->registerFunctions();
    std::vector<std::string> commands;
    VESK::FunctionItemGroup* group = object->getRootItem();
    for (size_t i = 0; i < group->getItemCount(); ++i)
        if (group->getItem(i).getKind() != VESK::FUNCTION_ITEM_SEPARATOR) commands.push_back(group->getItem(i).getName());
    return commands;
}

}  // namespace geo2d::host
