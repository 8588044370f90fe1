// The commands of an object's menu as the host shows them: the group
// emptied and filled again by the object's registerFunctions, separators
// left out, in menu order. Captions are CP936. Called on the host's thread;
// the object must be alive.
#pragma once

#include <string>
#include <vector>

#include "vesk/Framework.h"

namespace geo2d::host {

std::vector<std::string> MenuCommands(VESK::PluginBase* object);

}  // namespace geo2d::host
