// The desktop host's modules, tried once when the program starts: every
// module given is loaded into a host of its own on an in-memory workspace,
// going on past each refused one, and what loaded and what was refused is
// read from it into a ModuleReport. The workspaces the program opens later
// load only the modules that passed, so that no refusal is met twice.
//
// Compiled against the framework's headers only; called on the
// user-interface thread while no workspace is open (the framework's
// workspace is a singleton).
#pragma once

#include <string>
#include <vector>

#include "HostText.h"
#include "ModuleReport.h"

namespace geo2d::desktop {

// Tries the modules (paths, UTF-8). *accepted gets the absolute paths of
// those that loaded, in their order.
ModuleReport TryModules(const std::vector<std::string>& modules, const host::SystemText& systemText,
                        std::vector<std::string>* accepted);

}  // namespace geo2d::desktop
