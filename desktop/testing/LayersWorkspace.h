// A small workspace of plain objects for the window tests (no library):
// layers and elements by name, a menu the test sets, and "关闭" and "打开"
// turning an object's own state over as the library's items do.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop::testing {

// The pointers here own nothing: LayersWorkspace::objects keeps each node alive. hidden is the
// object's own state and says nothing of its ancestors.
struct LayersObject {
    std::string name;
    bool container = true, hidden = false;
    LayersObject* parent = nullptr;
    std::vector<LayersObject*> rows;
};

class LayersWorkspace final : public DesktopWorkspace {
public:
    LayersWorkspace() { root = Make(nullptr, "root", true); }

    // Appends the object as the parent's last row, so the order of calls is the order of rows.
    // Each object has its own allocation, so pointers already handed out stay good when the vector
    // grows. A null parent leaves the object outside the tree, as for the root.
    LayersObject* Make(LayersObject* parent, const std::string& name, bool container) {
        objects.push_back(std::make_unique<LayersObject>());
        LayersObject* object = objects.back().get();
        object->name = name;
        object->container = container;
        object->parent = parent;
        if (parent) parent->rows.push_back(object);
        return object;
    }
    // The objects are created non-const, so casting the handle's const away is allowed; the handle
    // must come from Make, as nothing checks it.
    static LayersObject* Of(ObjectHandle handle) {
        return const_cast<LayersObject*>(static_cast<const LayersObject*>(handle));
    }

    ObjectHandle Root() const override { return root; }
    ObjectFacts Facts(ObjectHandle handle) const override {
        const LayersObject* object = Of(handle);
        bool above = false;
        // Starts at the parent, so the object's own state does not count: with Roads hidden, t1 in
        // Roads/Labels gets hiddenAbove true and hidden false.
        for (const LayersObject* at = object->parent; at; at = at->parent) above |= at->hidden;
        ObjectFacts facts;
        facts.displayName = object->name;
        facts.hidden = object->hidden;
        facts.isContainer = object->container;
        facts.rows = object->rows.size();
        facts.hiddenAbove = above;
        return facts;
    }
    ObjectHandle Parent(ObjectHandle handle) const override { return Of(handle)->parent; }
    // The object must have a parent, so the root may not be passed. With rows Labels, r1 the
    // answer for r1 is Labels and for Labels null.
    ObjectHandle RowBefore(ObjectHandle handle) const override {
        const auto& rows = Of(handle)->parent->rows;
        auto at = std::find(rows.begin(), rows.end(), Of(handle));
        return at == rows.begin() ? nullptr : *(at - 1);
    }
    std::vector<ObjectHandle> Rows(ObjectHandle handle) const override {
        return std::vector<ObjectHandle>(Of(handle)->rows.begin(), Of(handle)->rows.end());
    }
    std::vector<MenuEntry> Menu(ObjectHandle) override { return menu; }
    CommandOutcome Run(ObjectHandle handle, const std::string& caption) override {
        CommandOutcome outcome;
        // Only the object itself is reported, even if its state was already the one asked for;
        // descendants are not listed. Other captions change nothing but still get a summary.
        if (caption == "关闭" || caption == "打开") {
            Of(handle)->hidden = caption == "关闭";
            outcome.changes.changed.push_back(handle);
        }
        outcome.summary = "Ran " + caption;
        return outcome;
    }
    // Each pick in turn, as one outcome under label; nothing is asked.
    CommandOutcome RunEach(const std::vector<ObjectPick>& picks, const std::string& label, bool) override {
        CommandOutcome outcome;
        for (const ObjectPick& pick : picks) {
            const CommandOutcome one = Run(pick.object, pick.caption);
            // Changes are joined in the order of the picks, so an object picked twice is listed
            // twice.
            outcome.changes.changed.insert(outcome.changes.changed.end(), one.changes.changed.begin(),
                                           one.changes.changed.end());
        }
        outcome.summary = label;
        return outcome;
    }
    // Names come in the order of creation, not of the tree. With t1, r1 and s1 made in that order,
    // hiding Roads leaves only s1.
    std::vector<std::string> VisibleElements() override {
        std::vector<std::string> names;
        for (const auto& object : objects)
            if (!object->container && !object->hidden && !Facts(object.get()).hiddenAbove) names.push_back(object->name);
        return names;
    }
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    CommandOutcome Undo() override { return {}; }
    CommandOutcome Redo() override { return {}; }
    std::string Description() const override { return "layers"; }
    std::vector<UnshownObjects> Unshown() const override { return unshown; }

    std::vector<std::unique_ptr<LayersObject>> objects;
    // Points into objects, which owns it.
    LayersObject* root;
    std::vector<MenuEntry> menu;
    std::vector<UnshownObjects> unshown;
};

// Opens a new workspace each time, made by make.
template <class Make>
class LayersOpener final : public WorkspaceOpener {
public:
    explicit LayersOpener(Make make) : m_make(make) {}
    // The path and the error text are left untouched, so a null from make is passed on without a
    // reason.
    std::unique_ptr<DesktopWorkspace> Open(const std::string&, std::string*) override { return m_make(); }

private:
    Make m_make;
};

}  // namespace geo2d::desktop::testing
