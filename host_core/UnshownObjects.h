// What a host says of the objects a workspace keeps but does not show
// (types no loaded module provides): how many there are and which module
// to load, at opening and before a deletion that would take them along.
// The counting is WorkspaceHost's (UnshownTypes, UnshownBelow); these are
// the words every front end shares.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "WorkspaceHost.h"

namespace geo2d::host {

// How many objects the types count together.
size_t CountUnshown(const std::vector<UnshownType>& types);
// The name --module takes for a module file (UTF-8): "roads" for
// libroads.so, libroads.dll or roads.dll; the file name itself when it has
// neither form.
std::string ModuleWord(const std::string& file);
// Whether the menu item (CP936) deletes the object it is picked on with
// everything below it: the library's deletions of a layer, an element and
// every layer of the root.
bool DeletesWithEverythingBelow(const std::string& caption);

}  // namespace geo2d::host
