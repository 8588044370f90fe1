// What the shell says of the objects a workspace keeps but does not show
// (types no loaded module provides), in UTF-8: at opening, one warning for
// each type, naming the module to load where the workspace knows it; before
// a deletion, what it takes along.
#pragma once

#include <string>
#include <vector>

#include "WorkspaceHost.h"

namespace geo2d::shell {

// One line for each type (without "warning: ").
std::vector<std::string> UnshownWarnings(const std::vector<host::UnshownType>& types);
// The line printed before a deletion whose subtree holds the types'
// objects (without "warning: ").
std::string DeletionTakesAlong(const std::vector<host::UnshownType>& types);

}  // namespace geo2d::shell
