// Where an object of the tree may be moved: the checks of a move, each
// refusal a sentence for a person (CP936), before anything is changed.
// A layer takes what its type's factory admits, by the same child filter
// (for a layer) or element filter (for an element) that its add dialogs
// list the types of: no filter or support type 0 admits nothing, 1 the
// types the filter lists, 2 every named type of the family registered (for
// layers, not the root's type nor the host's excluded type).
//
// Every call comes on the host's one thread; the objects are borrowed for
// the call only.
#pragma once

#include <string>

#include "ObjectIndex.h"
#include "vesk/Framework.h"

namespace geo2d::host {

// Why object may not go under newParent, "" when it may. Refused: a null
// object or parent, the root, an object or parent that is not kept in the
// workspace, a parent that is the object or lies below it, an element as
// parent, and a type the parent's filter does not admit.
std::string MoveRefusal(VESK::PluginBase* object, VESK::PluginBase* newParent, const ObjectIndex& index);

// Whether a layer of type parentGuid admits an object of type guid (a layer
// when layer, else an element) by its factory's filter.
bool LayerAdmits(const std::string& parentGuid, const std::string& guid, bool layer);

}  // namespace geo2d::host
