// The workspace tree's filtered view (see WorkspaceTree.h): the matching
// objects and their ancestors, expanded, and nothing else, in a control of
// its own, so that what it costs follows what it shows and the whole tree
// stays as the person left it.
#include <utility>

#include "TreeItemObject.h"
#include "WorkspaceTree.h"

namespace geo2d::desktop {

// Made as the whole tree's control is, hidden until a filter shows it, the
// first time a filter is used: most openings never filter. It takes its
// place right after the whole tree among the window's children, where it
// would be had both been made together.
void WorkspaceTree::MakeFilterView() {
    m_filterView = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                                   WS_CHILD | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                       TVS_SHOWSELALWAYS,
                                   0, 0, 0, 0, m_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_id)),
                                   GetModuleHandleW(nullptr), nullptr);
    m_other = m_filterView;
    if (!m_filterView) return;
    SetWindowLongPtrW(m_filterView, GWL_STYLE, GetWindowLongPtrW(m_filterView, GWL_STYLE) | TVS_CHECKBOXES);
    if (m_icons) TreeView_SetImageList(m_filterView, m_icons, TVSIL_NORMAL);
    SetWindowLongPtrW(m_filterView, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_filterView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WorkspaceTree::ControlProcedure));
    SetWindowPos(m_filterView, m_window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// The selection is of the control shown: the one that goes keeps its
// caret alone, and the one that comes starts from its own caret.
void WorkspaceTree::SwapState() {
    if (HTREEITEM caret = TreeView_GetSelection(m_window)) m_selection.SelectAlone(caret);
    m_selection.Clear();
    std::swap(m_window, m_other);
    std::swap(m_items, m_otherItems);
    std::swap(m_filled, m_otherFilled);
    if (HTREEITEM caret = TreeView_GetSelection(m_window)) m_selection.SelectAlone(caret);
}

// The other control takes the shown one's place, its items with it, and
// the keyboard focus when the shown one had it. Each change of a window's
// place or state is a round of the window system's own: the place is set
// only when the window was laid out anew meanwhile, and the control that
// goes is not drawn again, the one that comes covering it.
void WorkspaceTree::SwapViews() {
    RECT place{}, other{};
    GetWindowRect(m_window, &place);
    GetWindowRect(m_other, &other);
    const bool moved = !EqualRect(&place, &other);
    MapWindowPoints(nullptr, GetParent(m_window), reinterpret_cast<POINT*>(&place), 2);
    const bool focused = GetFocus() == m_window;
    SwapState();
    const UINT keep = SWP_NOACTIVATE | SWP_NOZORDER | (moved ? 0 : SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 keep | SWP_SHOWWINDOW);
    SetWindowPos(m_other, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_HIDEWINDOW);
    if (focused) SetFocus(m_window);
}

void WorkspaceTree::EnterFilterView() {
    if (!m_filterView) MakeFilterView();
    if (!m_filterView) return;
    m_filtering = true;
    if (!ShowsFilter()) SwapViews();
    ShowFiltered();
}

// The whole tree back as the person left it; the filtered view emptied.
void WorkspaceTree::LeaveFilterView() {
    m_filtering = false;
    m_kept.clear();
    if (!ShowsFilter()) return;
    TreeView_DeleteAllItems(m_window);
    m_items.clear();
    m_filled.clear();
    SwapViews();
}

void WorkspaceTree::Filter(const std::string& text) {
    if (!m_workspace) return;
    const bool filtering = !text.empty();
    if (!filtering && !m_filtering) return;
    m_filter = TextFilter(text);
    m_kept.clear();
    if (filtering) return EnterFilterView();
    const ObjectHandle chosen = Selected();
    LeaveFilterView();
    if (chosen) Select(chosen);
}

HTREEITEM WorkspaceTree::InsertShown(HTREEITEM parent, ObjectHandle object, bool hasRows) {
    return Insert(parent, TVI_LAST, object, hasRows);
}

// Top down from the root, each shown container's rows in their order, into
// collapsed items, which the control lays out at no cost; then expanded
// from the bottom up, so that only the root's expansion, the last, lays
// out the rows on the screen (an insertion or expansion on the screen lays
// out every row shown). The object selected stays selected when it
// matches; else the first match is (a leaf of the view matches: it is shown
// for no object below it).
void WorkspaceTree::ShowFiltered() {
    ManyReads reads(*m_workspace);
    const ObjectHandle selected = Selected();
    TreeView_DeleteAllItems(m_window);
    m_items.clear();
    m_filled.clear();
    std::unordered_set<ObjectHandle> shown, parents;
    CollectShown(&shown, &parents);
    ObjectHandle root = m_workspace->Root();
    if (!shown.count(root)) return;
    HTREEITEM first = nullptr;
    std::vector<HTREEITEM> containers;
    std::vector<std::pair<HTREEITEM, ObjectHandle>> next{{TVI_ROOT, root}};
    while (!next.empty()) {
        const auto [parent, object] = next.back();
        next.pop_back();
        const bool hasShownRows = parents.count(object) > 0;
        HTREEITEM item = InsertShown(parent, object, hasShownRows);
        if (item && !first && (!hasShownRows || m_filter.Matches(m_workspace->Facts(object)))) first = item;
        if (!item || !hasShownRows) continue;
        containers.push_back(item);
        const std::vector<ObjectHandle> rows = m_workspace->Rows(object);
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (shown.count(*row)) next.push_back({item, *row});
    }
    for (auto item = containers.rbegin(); item != containers.rend(); ++item) TreeView_Expand(m_window, *item, TVE_EXPAND);
    HTREEITEM kept = ItemOf(selected);
    if (kept && !m_filter.Matches(m_workspace->Facts(selected))) kept = nullptr;
    TreeView_SelectItem(m_window, kept ? kept : first);
    TreeView_EnsureVisible(m_window, kept ? kept : first);
}

// The matches with their ancestors, and the objects with rows among them.
void WorkspaceTree::CollectShown(std::unordered_set<ObjectHandle>* shown,
                                 std::unordered_set<ObjectHandle>* parents) const {
    for (ObjectHandle match : m_workspace->Matching(m_filter))
        for (ObjectHandle at = match; at && shown->insert(at).second;) {
            at = m_workspace->Parent(at);
            parents->insert(at);
        }
}

// The object and the ancestors it lacks get their items, each at its row's
// place and its parent expanded.
void WorkspaceTree::ShowWithAncestors(ObjectHandle object) {
    std::vector<ObjectHandle> chain;
    for (ObjectHandle at = object; at && !ItemOf(at); at = m_workspace->Parent(at)) chain.push_back(at);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ObjectHandle parent = m_workspace->Parent(*it);
        HTREEITEM parentItem = parent ? ItemOf(parent) : TVI_ROOT;
        if (!parentItem || !InsertShown(parentItem, *it, false)) return;
        if (!parent) continue;
        m_unsorted.insert(parent);
        m_stale.insert(parent);
    }
    for (ObjectHandle at = m_workspace->Parent(object); at; at = m_workspace->Parent(at))
        if (HTREEITEM item = ItemOf(at)) m_expandAfter.push_back(item);
}

// An ancestor shown only for the objects below it goes once none is left.
void WorkspaceTree::PruneUp(ObjectHandle object) {
    for (HTREEITEM item = ItemOf(object); item && !TreeView_GetChild(m_window, item); item = ItemOf(object)) {
        if (m_kept.count(object) || m_filter.Matches(m_workspace->Facts(object))) return;
        ObjectHandle parent = m_workspace->Parent(object);
        TreeView_DeleteItem(m_window, item);
        if (!parent) return;
        m_stale.insert(parent);
        object = parent;
    }
}

// The hidden whole tree follows the command as when shown; then the
// filtered view.
void WorkspaceTree::ApplyFiltered(const TreeChanges& changes) {
    SwapState();
    Apply(changes);
    SwapState();
    RemoveShown(changes.removed);
    for (ObjectHandle object : changes.added)
        if (m_filter.Matches(m_workspace->Facts(object))) ShowWithAncestors(object);
    std::unordered_set<HTREEITEM> walked;
    for (ObjectHandle object : changes.changed) {
        HTREEITEM item = ItemOf(object);
        const bool matches = m_filter.Matches(m_workspace->Facts(object));
        if (item && !matches) m_kept.insert(object);
        if (!item && matches) ShowWithAncestors(object);
        m_stale.insert(object);
        if ((item = ItemOf(object))) StaleBelow(item, &walked);
    }
    for (ObjectHandle object : m_unsorted)
        if (HTREEITEM item = ItemOf(object)) SortRows(item, object);
    for (ObjectHandle object : m_stale)
        if (HTREEITEM item = ItemOf(object)) Update(item, object);
    for (HTREEITEM item : m_expandAfter) TreeView_Expand(m_window, item, TVE_EXPAND);
    m_unsorted.clear();
    m_stale.clear();
    m_expandAfter.clear();
}

// The removed objects' items go, and the ancestors left with nothing to
// show; only the parents still there are asked about.
void WorkspaceTree::RemoveShown(const std::vector<ObjectHandle>& removed) {
    const std::unordered_set<ObjectHandle> gone(removed.begin(), removed.end());
    std::vector<ObjectHandle> parents;
    for (ObjectHandle object : removed) {
        if (HTREEITEM item = ItemOf(object))
            if (HTREEITEM parent = TreeView_GetParent(m_window, item)) parents.push_back(ObjectOfItem(m_window, parent));
        Remove(object);
        m_kept.erase(object);
    }
    for (ObjectHandle parent : parents)
        if (!gone.count(parent)) PruneUp(parent);
}

}  // namespace geo2d::desktop
