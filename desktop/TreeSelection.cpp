// The tree view's selection of several items; see TreeSelection.h.
#include "TreeSelection.h"

namespace geo2d::desktop {

// Clicks, caret moves and collapses first change the set of selected objects, and Mark then copies
// that set onto the items' states. Rows become objects through the item's parameter, and objects
// become rows through the borrowed map. Click and SelectAlone also move the control's caret
// themselves, under a flag that keeps the resulting notification from replacing the set they have
// just built.
ObjectHandle TreeSelection::ObjectOf(HTREEITEM item) const {
    if (!item) return nullptr;
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    return TreeView_GetItem(m_tree, &read) ? reinterpret_cast<ObjectHandle>(read.lParam) : nullptr;
}

std::vector<ObjectHandle> TreeSelection::InTreeOrder() const {
    std::vector<ObjectHandle> objects;
    if (m_selected.empty()) return objects;
    // Walks only rows whose parents are expanded, and stops as soon as every selected object has
    // been found.
    for (HTREEITEM item = TreeView_GetRoot(m_tree); item && objects.size() < m_selected.size();
         item = TreeView_GetNextVisible(m_tree, item))
        if (ObjectHandle object = ObjectOf(item); Contains(object)) objects.push_back(object);
    return objects;
}

void TreeSelection::Click(HTREEITEM item, bool control, bool shift) {
    ObjectHandle object = ObjectOf(item);
    if (!object) return;
    if (shift) {
        if (!control) m_selected.clear();
        auto anchor = m_items.find(m_anchor);
        // Without an anchor item the range is the clicked row alone. The anchor stays put, so a
        // later Shift+click measures from the same row.
        SelectRange(anchor == m_items.end() ? item : anchor->second, item);
    } else {
        // erase returns 0 when the object was not selected, which makes this a toggle. The anchor
        // moves here even when the object was taken out.
        if (!m_selected.erase(object)) m_selected.insert(object);
        m_anchor = object;
    }
    MoveCaret(item);
    Mark();
}

void TreeSelection::SelectAlone(HTREEITEM item) {
    ObjectHandle object = ObjectOf(item);
    if (!object) return;
    m_selected = {object};
    m_anchor = object;
    MoveCaret(item);
    Mark();
}

// The visible items between the two, both included, whichever comes first.
void TreeSelection::SelectRange(HTREEITEM from, HTREEITEM to) {
    std::vector<ObjectHandle> range;
    for (HTREEITEM item = from; item; item = TreeView_GetNextVisible(m_tree, item)) {
        range.push_back(ObjectOf(item));
        if (item == to) {
            m_selected.insert(range.begin(), range.end());
            return;
        }
    }
    // The downward walk ended without meeting the other end, so that end lies above. For rows A B
    // C D, from D to B first gathers only D, which is dropped, then B, C, D.
    range.clear();
    for (HTREEITEM item = to; item; item = TreeView_GetNextVisible(m_tree, item)) {
        range.push_back(ObjectOf(item));
        if (item == from) break;
    }
    m_selected.insert(range.begin(), range.end());
}

void TreeSelection::MoveCaret(HTREEITEM item) {
    // The control sends TVN_SELCHANGED before TreeView_SelectItem returns; without the flag
    // CaretMoved would cut the selection down to this item.
    m_bMovingCaret = true;
    TreeView_SelectItem(m_tree, item);
    m_bMovingCaret = false;
}

void TreeSelection::CaretMoved(HTREEITEM item, UINT action) {
    if (!m_bMovingCaret) {
        ObjectHandle object = ObjectOf(item);
        const bool extending = action == TVC_BYKEYBOARD && (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        auto anchor = m_items.find(m_anchor);
        if (extending && item && anchor != m_items.end()) {
            m_selected.clear();
            SelectRange(anchor->second, item);
        } else {
            // A null item leaves nothing selected and no anchor.
            m_selected.clear();
            if (object) m_selected.insert(object);
            m_anchor = object;
        }
    }
    Mark();
}

void TreeSelection::Forget(ObjectHandle object) {
    m_selected.erase(object);
    // Taken out of the marked set too, so that Mark does not go on tracking a deleted item.
    m_marked.erase(object);
    if (m_anchor == object) m_anchor = nullptr;
}

void TreeSelection::Collapsed(HTREEITEM top) {
    for (auto it = m_selected.begin(); it != m_selected.end();) {
        auto found = m_items.find(*it);
        bool below = false;
        // Climbs from the item's parent, so the collapsed item itself stays selected.
        if (found != m_items.end())
            for (HTREEITEM up = TreeView_GetParent(m_tree, found->second); up && !below; up = TreeView_GetParent(m_tree, up))
                below = up == top;
        it = below ? m_selected.erase(it) : std::next(it);
    }
    Mark();
}

void TreeSelection::Clear() {
    m_selected.clear();
    m_marked.clear();
    m_anchor = nullptr;
}

// The items' TVIS_SELECTED follows the set; the control sets it on its
// caret whatever the set says, so the caret is looked at every time.
void TreeSelection::Mark() {
    auto set = [this](ObjectHandle object, bool selected) {
        auto item = m_items.find(object);
        if (item == m_items.end()) return;
        TreeView_SetItemState(m_tree, item->second, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
    };
    for (ObjectHandle object : m_marked)
        if (!Contains(object)) set(object, false);
    if (ObjectHandle caret = ObjectOf(TreeView_GetSelection(m_tree)); caret && !Contains(caret)) set(caret, false);
    // Set again even on items already marked, since the control clears the state of the item its
    // caret leaves.
    for (ObjectHandle object : m_selected) set(object, true);
    m_marked = m_selected;
}

}  // namespace geo2d::desktop
