// Expanding and collapsing every item (see TreeExpansion.h), drawn once at
// the end rather than item by item.
#include "TreeExpansion.h"

#include <vector>

namespace geo2d::desktop {
namespace {

// Each item below top, parents before their rows; an item's rows are
// looked at after act has run on it, so expanding fills them first.
template <class Act>
void EachBelow(HWND control, HTREEITEM top, Act act) {
    std::vector<HTREEITEM> next;
    for (HTREEITEM child = TreeView_GetChild(control, top); child; child = TreeView_GetNextSibling(control, child))
        next.push_back(child);
    while (!next.empty()) {
        HTREEITEM item = next.back();
        next.pop_back();
        act(item);
        for (HTREEITEM child = TreeView_GetChild(control, item); child; child = TreeView_GetNextSibling(control, child))
            next.push_back(child);
    }
}

class RedrawOnce {
public:
    explicit RedrawOnce(HWND control) : m_control(control) { SendMessageW(control, WM_SETREDRAW, FALSE, 0); }
    RedrawOnce(const RedrawOnce&) = delete;
    RedrawOnce& operator=(const RedrawOnce&) = delete;
    ~RedrawOnce() {
        SendMessageW(m_control, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(m_control, nullptr, TRUE);
    }

private:
    HWND m_control;
};

}  // namespace

void ExpandAll(WorkspaceTree& tree) {
    HWND control = tree.Handle();
    HTREEITEM root = TreeView_GetRoot(control);
    if (!root) return;
    RedrawOnce redraw(control);
    TreeView_Expand(control, root, TVE_EXPAND);
    EachBelow(control, root, [control](HTREEITEM item) { TreeView_Expand(control, item, TVE_EXPAND); });
    if (HTREEITEM selected = TreeView_GetSelection(control)) TreeView_EnsureVisible(control, selected);
}

// Deepest first, so that no item is closed while one below it is still
// to be reached.
void CollapseAll(WorkspaceTree& tree) {
    HWND control = tree.Handle();
    HTREEITEM root = TreeView_GetRoot(control);
    if (!root) return;
    RedrawOnce redraw(control);
    std::vector<HTREEITEM> open;
    EachBelow(control, root, [&](HTREEITEM item) {
        if (TreeView_GetItemState(control, item, TVIS_EXPANDED) & TVIS_EXPANDED) open.push_back(item);
    });
    for (auto it = open.rbegin(); it != open.rend(); ++it) TreeView_Expand(control, *it, TVE_COLLAPSE);
    TreeView_Expand(control, root, TVE_EXPAND);
    if (HTREEITEM selected = TreeView_GetSelection(control)) TreeView_EnsureVisible(control, selected);
}

}  // namespace geo2d::desktop
