// The tree view of the workspace: one item per object the person has
// reached, filled lazily (an object's rows are inserted when its item is
// first expanded) and kept up to date through the workspace's change
// announcements, so that a command touches only the items it changed.
//
// Invariants: Items() holds exactly the objects that have an item, and each
// item's lParam is its object; Filled() holds the containers whose rows are
// all inserted, and a filled container's items are in row order. An item's
// label and hidden state (TVIS_CUT) are those of its object as of the last
// Refresh; objects changed since wait in Stale().
//
// States: empty (no workspace) or showing one; Show switches. Every call
// comes on the user-interface thread.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

class WorkspaceTree final : public TreeChangeListener {
public:
    // Makes the tree view as child `id` of parent.
    WorkspaceTree(HWND parent, int id);
    WorkspaceTree(const WorkspaceTree&) = delete;
    WorkspaceTree& operator=(const WorkspaceTree&) = delete;
    ~WorkspaceTree();

    HWND Handle() const { return m_window; }

    // Shows workspace (null: nothing), the root expanded and selected.
    // The workspace is borrowed until the next Show.
    void Show(DesktopWorkspace* workspace);
    // Updates the labels and child marks of the objects changed since the
    // last call; after a command.
    void Refresh();
    // Updates every item (after an undo or redo, which may change aliases
    // no tree announcement tells of).
    void RefreshAll();

    // The parent's WM_NOTIFY from the tree view. Answers whether it was
    // handled and, then, *result.
    bool Notify(NMHDR& header, LRESULT* result);

    // The object of the selected item; null when none.
    ObjectHandle Selected() const;
    // Selects (and shows) the object's item, expanding its ancestors; the
    // object must be in the tree. False when it has no item reachable.
    bool Select(ObjectHandle object);
    // The object under a point in screen coordinates; null when none.
    ObjectHandle ObjectAt(POINT screen) const;
    // The item of an object; null when it has none.
    HTREEITEM ItemOf(ObjectHandle object) const;
    // How many items the control holds.
    size_t ItemCount() const { return m_items.size(); }

    // The label an object's item shows: "name" or "name (alias)" when the
    // node's alias differs from the display name; CP936.
    static std::string Label(const ObjectFacts& facts);

    void Added(ObjectHandle parent, ObjectHandle child, ObjectHandle previous) override;
    void Removing(ObjectHandle parent, ObjectHandle object) override;
    void Changed(ObjectHandle object) override;

private:
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, ObjectHandle object);
    void Fill(HTREEITEM item, ObjectHandle object);
    void Update(HTREEITEM item, ObjectHandle object);
    LRESULT CustomDraw(NMTVCUSTOMDRAW& draw) const;

    HWND m_window;
    DesktopWorkspace* m_workspace = nullptr;
    std::unordered_map<ObjectHandle, HTREEITEM> m_items;
    std::unordered_set<ObjectHandle> m_filled;
    std::unordered_set<ObjectHandle> m_stale;
};

}  // namespace geo2d::desktop
