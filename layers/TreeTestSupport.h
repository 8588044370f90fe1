// What the tests of the layer tree read back, shared by their stand-in
// hosts: a node's values, alias and path, binding an object to a new
// sub-node, a menu as a list of items, and the tree drawn as one line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pxnode/PxNode.h"
#include "vesk/Framework.h"

namespace tree_test {

const char* const WORKSPACE = "_PxWorkSpace";

// Static helpers; the test hosts derive from this so that tests reach them
// through the host they use.
struct NodeReadings {
    // Binds object (a layer or an element) to a new sub-node name of parent,
    // with the name as its alias.
    template <class Object>
    static void Bind(Object* object, CPxNode& parent, const std::string& name) {
        CPxNode node;
        ASSERT_GT(parent.CreateSubNode(name.c_str(), node), 0) << name;
        node.SetAliasName(name.c_str());
        object->setCPxNode(node);
    }
    // A value of a node; "(none)" when the node has no value of that name.
    static std::string Value(CPxNode& node, const char* key) {
        CString value;
        return node.GetValue(key, value) > 0 ? value.str() : std::string("(none)");
    }
    static std::string Alias(CPxNode& node) {
        CString alias;
        return node.GetAliasName(alias) > 0 ? alias.str() : std::string("(no alias)");
    }
    static std::string Path(CPxNode& node) {
        CString path;
        node.GetPxPath(path);
        return path.str();
    }
    // True when a node is at path in the workspace store.
    static bool Exists(const std::string& path) {
        CPxNode node;
        return node.OpenPath(WORKSPACE, path.c_str()) > 0;
    }
};

typedef std::vector<std::pair<VESK::FunctionItemType, std::string>> MenuItems;

inline MenuItems ItemsOf(const VESK::FunctionItemGroup& group) {
    MenuItems items;
    for (size_t i = 0; i < group.getItemCount(); ++i) items.emplace_back(group.getItem(i).getKind(), group.getItem(i).getName());
    return items;
}

// "display(object name)", children in [], elements in {}; with marks, a "-"
// stands before each object hidden itself (an element's own state, not the
// hiding of a layer above it).
inline std::string DrawTree(VESK::Container* container, bool markHidden = false) {
    auto mark = [markHidden](bool visible) { return std::string(markHidden && !visible ? "-" : ""); };
    std::string out = mark(container->isVisible()) + container->getDisplayName() + "(" + container->getName() + ")";
    if (container->getChildCount() > 0) {
        out += "[";
        for (size_t i = 0; i < container->getChildCount(); ++i)
            out += (i ? "," : "") + DrawTree(container->getChild(i), markHidden);
        out += "]";
    }
    if (container->getElementCount() > 0) {
        out += "{";
        for (size_t i = 0; i < container->getElementCount(); ++i) {
            VESK::Element* element = container->getElement(i);
            out += (i ? "," : "") + mark(element->isVisibleItself()) + element->getDisplayName() + "(" + element->getName() + ")";
        }
        out += "}";
    }
    return out;
}

}  // namespace tree_test
