// The small tree of plain objects that the window's layout and memory tests
// start from: Roads (the layer Labels holding t1, and r1) and Sat (s1)
// under the root. Each test adds what it needs of its own.
#pragma once

#include <memory>

#include "testing/LayersWorkspace.h"

namespace geo2d::desktop::testing {

// The caller owns the workspace returned.
inline std::unique_ptr<LayersWorkspace> RoadsAndSat() {
    auto workspace = std::make_unique<LayersWorkspace>();
    LayersObject* roads = workspace->Make(workspace->root, "Roads", true);
    workspace->Make(workspace->Make(roads, "Labels", true), "t1", false);
    workspace->Make(roads, "r1", false);
    workspace->Make(workspace->Make(workspace->root, "Sat", true), "s1", false);
    return workspace;
}

}  // namespace geo2d::desktop::testing
