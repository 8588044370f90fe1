// What the desktop's properties pane shows of an object of the host core's
// tree: its type (name and GUID) and the module that registered it, and
// its node's path, URL, alias and values, as the shell's `store` shows
// them (not its count of sub-nodes, which the store counts afresh each
// time, and the tree shows). Compiled against the framework's headers (never
// <windows.h>); the host's thread only.
#pragma once

#include <string>
#include <vector>

#include "DesktopWorkspace.h"
#include "HostText.h"
#include "WorkspaceHost.h"

namespace geo2d::desktop {

// The object is borrowed for the call; texts are CP936 (the module's file
// name converted with systemText).
std::vector<Property> PropertiesOf(VESK::PluginBase* object, const host::WorkspaceHost& host,
                                   const host::SystemText& systemText);

}  // namespace geo2d::desktop
