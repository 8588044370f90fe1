// A menu as a table: the layer, root and element menus are each one table of
// item kinds and command names, appended to the object's group in order.
#pragma once

#include <cstddef>
#include <string>

#include "vesk/Framework.h"

struct Geo2DMenuItem {
    VESK::FunctionItemType kind;
    const std::string* name;
};

// Appends the items after what the group holds already; the items that
// appendItem returns are not kept.
template <size_t N>
void AppendMenuItems(VESK::FunctionItemGroup& group, const Geo2DMenuItem (&items)[N]) {
    for (const Geo2DMenuItem& item : items) group.appendItem(item.kind, *item.name);
}
