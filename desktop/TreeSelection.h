// The tree view's selection of several items, which the control does not
// have itself: a set of objects kept here and shown in the items' own
// TVIS_SELECTED state, so that an assistive tool reads which are selected
// through TVM_GETITEM; the control's own selection is the focused item (the
// caret), which the arrow keys move. A plain click or move selects the
// caret alone; Ctrl+click adds an item or takes it out; Shift+click, and
// Shift with the arrow keys, select the visible items from the anchor to
// the caret (Ctrl+Shift+click adds them). Items of a subtree that is
// collapsed leave the selection, so that nothing unseen stays selected.
//
// Owned by WorkspaceTree, which borrows it the control and its map from
// objects to items and tells it of every caret move, deletion and
// collapse. UI thread.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

class TreeSelection final {
public:
    TreeSelection(const HWND& tree, const std::unordered_map<ObjectHandle, HTREEITEM>& items)
        : m_tree(tree), m_items(items) {}
    TreeSelection(const TreeSelection&) = delete;
    TreeSelection& operator=(const TreeSelection&) = delete;

    bool Contains(ObjectHandle object) const { return m_selected.count(object) > 0; }
    size_t Count() const { return m_selected.size(); }
    // The selected objects as the tree shows them, top to bottom.
    std::vector<ObjectHandle> InTreeOrder() const;

    // A click with Ctrl, Shift or both held on the item.
    void Click(HTREEITEM item, bool control, bool shift);
    // The item alone, the caret on it.
    void SelectAlone(HTREEITEM item);
    // The control moved its caret to item (TVN_SELCHANGED, with its action).
    void CaretMoved(HTREEITEM item, UINT action);
    // The object's item is being deleted.
    void Forget(ObjectHandle object);
    // The item was collapsed: what lies below it leaves the selection.
    void Collapsed(HTREEITEM item);
    // Nothing selected (the tree is emptied).
    void Clear();

private:
    ObjectHandle ObjectOf(HTREEITEM item) const;
    void SelectRange(HTREEITEM from, HTREEITEM to);
    void MoveCaret(HTREEITEM item);
    void Mark();

    // The control shown, which the filtered view and the whole tree take
    // turns to be, and its items: both borrowed from the tree.
    const HWND& m_tree;
    const std::unordered_map<ObjectHandle, HTREEITEM>& m_items;
    std::unordered_set<ObjectHandle> m_selected;
    // The objects whose items show TVIS_SELECTED as this set them.
    std::unordered_set<ObjectHandle> m_marked;
    // Where a Shift range starts: the last item clicked or moved to without Shift.
    ObjectHandle m_anchor = nullptr;
    // The caret moved by this class: the move keeps the selection.
    bool m_bMovingCaret = false;
};

}  // namespace geo2d::desktop
