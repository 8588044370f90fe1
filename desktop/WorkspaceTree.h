// The tree view of the workspace: one item per object the person has
// reached, filled lazily (an object's rows are inserted when its item is
// first expanded) and kept up to date from each command's TreeChanges, so
// that a command touches only the items it changed.
//
// Each item but the root's has a check box (the TVS_CHECKBOXES state image:
// 1 clear, 2 checked, as TVM_GETITEM reads it) showing the object's own
// state; an object under a hidden layer is drawn greyed (TVIS_CUT), and its
// icon, like that of one hidden itself, is the hidden object's. The control
// never toggles a box itself: a click on the box or Space hands the object
// to the toggle callback, whose command changes the state, and Apply then
// shows it.
//
// Invariants: Items() holds exactly the objects that have an item, and each
// item's lParam is its object; Filled() holds the containers whose rows are
// all inserted, and a filled container's items are in row order. An item's
// label, check box, greying, icon and child mark are those of its object as
// of the last Apply. The control never asks for texts (no callbacks), so it
// never needs an object that went.
//
// Several items may be selected (TreeSelection.h: Ctrl and Shift with
// clicks and arrow keys), each showing TVIS_SELECTED; the control's own
// selection is the focused item.
//
// The tree owns its image list and its selection, and subclasses its
// controls (the whole tree's and the filtered view's) for its own life. States: empty (no workspace) or showing one; Show switches. Every
// call comes on the user-interface thread.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DesktopWorkspace.h"
#include "TreeSelection.h"
#include "TextFilter.h"

namespace geo2d::desktop {

class WorkspaceTree final {
public:
    // Makes the tree view as child `id` of parent.
    WorkspaceTree(HWND parent, int id);
    WorkspaceTree(const WorkspaceTree&) = delete;
    WorkspaceTree& operator=(const WorkspaceTree&) = delete;
    ~WorkspaceTree();

    HWND Handle() const { return m_window; }
    // Draws the icons for a display of dpi (the window moved to another
    // monitor, or was made on one that is not the screen's).
    void UseDpi(int dpi);

    // Shows workspace (null: nothing), the root expanded and selected.
    // The workspace is borrowed until the next Show.
    void Show(DesktopWorkspace* workspace);
    // Brings the items in line with what a command did.
    void Apply(const TreeChanges& changes);

    // Shows only the objects whose display name, alias or type name
    // contains text (CP936; TextFilter.h), with their ancestors, expanded;
    // "" brings back the whole tree with the items the person had expanded
    // before, the object selected meanwhile selected in it. The workspace
    // is only read. While filtered, Apply shows what a command made or
    // renamed to match, and keeps showing an object renamed so that it no
    // longer matches until the text changes (WorkspaceTreeFilter.cpp).
    void Filter(const std::string& text);
    bool Filtered() const { return m_filtering; }

    // The parent's WM_NOTIFY from the tree view. Answers whether it was
    // handled and, then, *result.
    bool Notify(NMHDR& header, LRESULT* result);

    // The object of the focused item (the control's own selection); null
    // when none.
    ObjectHandle Selected() const;
    // Every selected object, top to bottom as the tree shows them (the
    // focused one among them unless Ctrl+click took it out).
    std::vector<ObjectHandle> SelectedObjects() const { return m_selection.InTreeOrder(); }
    bool IsSelected(ObjectHandle object) const { return m_selection.Contains(object); }
    size_t SelectedCount() const { return m_selection.Count(); }
    // Selects the object's item alone and focuses it; the item must be there.
    void SelectAlone(ObjectHandle object);
    // Selects (and shows) the object's item alone, expanding its ancestors;
    // the object must be in the tree. False when it has no item reachable.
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

    // Called, from the tree's own message once the click or key is over,
    // with the object whose check box the person clicked (or whose item was
    // selected when Space was pressed). The object is in the tree then.
    void OnToggle(std::function<void(ObjectHandle)> toggle) { m_toggle = std::move(toggle); }

private:
    static LRESULT CALLBACK ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnControlMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnBoxClick(LPARAM at);
    bool OnSelectingClick(WPARAM keys, LPARAM at);
    LRESULT OnPlainClick(UINT message, WPARAM keys, LPARAM at);
    bool RequestToggle(HTREEITEM item);
    void StaleBelow(HTREEITEM item, std::unordered_set<HTREEITEM>* walked);
    void Describe(TVITEMW& item, ObjectHandle object, const ObjectFacts& facts) const;
    void Remove(ObjectHandle object);
    void Add(ObjectHandle object);
    void SortRows(HTREEITEM item, ObjectHandle object);
    HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, ObjectHandle object, std::optional<bool> hasRows = {});
    void Fill(HTREEITEM item, ObjectHandle object);
    void Update(HTREEITEM item, ObjectHandle object);
    bool Shows(const TVITEMW& wanted) const;
    LRESULT CustomDraw(NMTVCUSTOMDRAW& draw) const;
    void MakeFilterView();
    bool ShowsFilter() const { return m_filterView && m_window == m_filterView; }
    void SwapState();
    void SwapViews();
    void EnterFilterView();
    void LeaveFilterView();
    void ShowFiltered();
    void CollectShown(std::unordered_set<ObjectHandle>* shown, std::unordered_set<ObjectHandle>* parents) const;
    void RemoveShown(const std::vector<ObjectHandle>& removed);
    HTREEITEM InsertShown(HTREEITEM parent, ObjectHandle object, bool hasRows);
    void ShowWithAncestors(ObjectHandle object);
    void PruneUp(ObjectHandle object);
    void ApplyFiltered(const TreeChanges& changes);

    HWND m_window;
    // Where the filtered view is made, once a filter first asks for it.
    HWND m_parent;
    int m_id;
    int m_iconSize;  // the side of m_icons' images
    HIMAGELIST m_icons = nullptr;
    WNDPROC m_controlProcedure = nullptr;
    std::function<void(ObjectHandle)> m_toggle;
    // The object of a click or Space not yet handed on; null when none.
    ObjectHandle m_pendingToggle = nullptr;
    DesktopWorkspace* m_workspace = nullptr;
    std::unordered_map<ObjectHandle, HTREEITEM> m_items;
    std::unordered_set<ObjectHandle> m_filled;
    // During Apply: objects whose item needs its label and child mark
    // again, and filled containers whose items need sorting into row order.
    std::unordered_set<ObjectHandle> m_stale;
    std::unordered_set<ObjectHandle> m_unsorted;
    // After the control and the map of items, which it borrows.
    TreeSelection m_selection{m_window, m_items};
    // The filtered view is a control of its own, made when first filtered
    // (null before) and shown in the whole tree's place while filtered, so
    // that the whole tree's items stay as the person left them and a filter
    // costs what it shows. m_window is the control shown, m_other the other
    // one (hidden), with its items; the whole tree's items follow each
    // command while hidden.
    HWND m_filterView = nullptr;
    HWND m_other = nullptr;
    std::unordered_map<ObjectHandle, HTREEITEM> m_otherItems;
    std::unordered_set<ObjectHandle> m_otherFilled;
    // While filtered: the filter, and the objects shown though they no
    // longer match.
    bool m_filtering = false;
    TextFilter m_filter;
    std::unordered_set<ObjectHandle> m_kept;
    // During Apply while filtered: items to expand once their rows are in.
    std::vector<HTREEITEM> m_expandAfter;
};

}  // namespace geo2d::desktop
