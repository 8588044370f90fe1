// The object a tree view item stands for: each item of the workspace tree
// holds its object's handle as its parameter.
//
// Called on the user-interface thread; the handle stays the workspace's.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

// Null for no item, or when the control cannot read the item.
inline ObjectHandle ObjectOfItem(HWND tree, HTREEITEM item) {
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    return item && TreeView_GetItem(tree, &read) ? reinterpret_cast<ObjectHandle>(read.lParam) : nullptr;
}

}  // namespace geo2d::desktop
