// The desktop host's words for the objects a workspace keeps but does not
// show (types no loaded module provides), in UTF-8, shared by the windows
// (the information bar, the status bar) and the workspace (the question
// before a deletion that takes them along). Plain types: either side may
// include it.
#pragma once

#include <string>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

// "3 objects" in all.
std::string UnshownCount(const std::vector<UnshownObjects>& types);
// The information bar at opening: how many, then each type's GUID and
// module where the workspace knows it, and what to do about it.
std::string UnshownNotice(const std::vector<UnshownObjects>& types);
// The question before a deletion whose subtree holds the types' objects;
// Yes goes on to the deletion's own question.
std::string UnshownDeletionQuestion(const std::vector<UnshownObjects>& types);

}  // namespace geo2d::desktop
