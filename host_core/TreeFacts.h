// What a host shows of the tree: each object's facts for one line or one
// tree item, its children in the order a host lists them, its menu as the
// library fills it, and the workspace's answer to the visible-elements
// query. Texts are CP936, as the objects hold them.
//
// Every call comes on the host's one thread, between commands, while the
// host is open; the objects passed must be alive. Nothing here changes the
// tree, the store or the menus' contents (a menu is filled afresh).
#pragma once

#include <string>
#include <vector>

#include "ObjectIndex.h"
#include "vesk/Framework.h"

namespace geo2d::host {

struct ObjectFacts {
    int id = -1;                // the short id (#3), -1 for none
    bool layer = false;         // a container; else an element
    std::string displayName;
    std::string alias;          // the node's alias; empty without a node
    bool bound = false;         // bound to a node (kept in the workspace)
    std::string typeName;       // the factory's typeName; empty when no factory is registered
    std::string guid;           // the type GUID
    bool visible = true;        // its own state, as the store keeps it
    bool hiddenAbove = false;   // a layer above it is hidden: a person does not see it
    size_t children = 0;        // child layers and elements, for a lazily filled tree view
};

// The facts of one object. The object is borrowed for the call only.
ObjectFacts FactsOf(VESK::PluginBase* object, const ObjectIndex& index);

// The object's children as hosts list them: its child layers in order, then
// its elements in order; none for an element. Borrowed from the framework
// until the next command.
std::vector<VESK::PluginBase*> ChildrenOf(VESK::PluginBase* object);

// A one-line name of an object for messages: its short id and its path,
// "#3 /Roads/Bridges"; a deep object's path is shortened to its last names
// after "/…" ("#3000 /…/L2997/L2998/L2999/L3000"), so that a message stays
// one short line and costs the same at any depth: the id names it exactly.
std::string ShortLabel(VESK::PluginBase* object, const ObjectIndex& index);

// The type name of an object (its factory's typeName); empty when none.
std::string TypeNameOf(VESK::PluginBase* object);

// The alias in the object's node; empty when it has none.
std::string AliasOf(VESK::PluginBase* object);

// The elements the workspace answers the visible-elements query with
// (MSG_QUERY_VISIBLE_ELEMENTS through the kernel), in its order. Borrowed
// until the next command.
std::vector<VESK::Element*> QueryVisibleElements();

}  // namespace geo2d::host
