// An object's menu as the host shows it: the group emptied and filled again
// by the object's registerFunctions (the layers append to the group without
// emptying it, so the host empties it before every fill), in menu order.
// Captions are CP936. Called on the host's thread, between commands; the
// object must be alive.
#pragma once

#include <string>
#include <vector>

#include "vesk/Framework.h"

namespace geo2d::host {

// One entry of a menu: a command with its caption, or a separator (where the
// library puts one; its caption is empty).
struct MenuEntry {
    bool separator = false;
    std::string caption;
};

// Every entry of the object's menu, separators included.
std::vector<MenuEntry> MenuOf(VESK::PluginBase* object);

// The captions of the menu's commands, separators left out.
std::vector<std::string> MenuCommands(VESK::PluginBase* object);

}  // namespace geo2d::host
