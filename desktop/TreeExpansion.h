// View > Expand All and Collapse All on the workspace tree: every layer
// opened (its rows inserted as the tree fills them when opened), or every
// one closed but the root, whose rows stay in sight. The selection stays,
// or goes up to the nearest item still in sight. UI thread; the tree is
// borrowed for the call.
#pragma once

#include "WorkspaceTree.h"

namespace geo2d::desktop {

void ExpandAll(WorkspaceTree& tree);
void CollapseAll(WorkspaceTree& tree);

}  // namespace geo2d::desktop
