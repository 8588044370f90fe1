// What the shell prints about the tree, a menu and a node. Texts come from
// the host in CP936 and leave here in UTF-8.
#pragma once

#include <string>

#include "ObjectIndex.h"
#include "TreeFacts.h"
#include "vesk/Framework.h"

namespace geo2d::shell {

using host::TypeNameOf;

// The tree below root, one object a line with its branch, short id, display
// name, alias (when it differs from the display name), type and visibility:
//   #0 二维图层  [二维图层根结点] visible
//   ├─ #1 Roads  [矢量图层] visible  alias "Main roads"
//   │  └─ • #3 p  [点] hidden
//   └─ #2 Sat  [栅格图层] visible
// Elements are marked with "•" and listed after a layer's child layers.
std::string DrawTree(VESK::Container* root, const host::ObjectIndex& index);

// The object's menu as the host fills it (emptied, then registerFunctions):
// command items numbered from 1, separators drawn as a rule.
std::string DrawMenu(VESK::PluginBase* object, const host::ObjectIndex& index);

// The object's node: path, URL, alias, values and the number of sub-nodes.
std::string DrawNode(VESK::PluginBase* object, const host::ObjectIndex& index);

// A one-line name of an object for messages: "#3 /Roads/Bridges" (UTF-8).
std::string Label(VESK::PluginBase* object, const host::ObjectIndex& index);

}  // namespace geo2d::shell
