// The workspace tree's filtered view (see WorkspaceTree.h): the matching
// objects and their ancestors, expanded, and nothing else, so that what it
// costs follows what it shows; the whole tree's expanded items are kept
// aside and brought back when the filter is cleared.
#include <algorithm>

#include "WindowText.h"
#include "WorkspaceTree.h"

namespace geo2d::desktop {
namespace {

ObjectHandle ObjectOfItem(HWND tree, HTREEITEM item) {
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    return TreeView_GetItem(tree, &read) ? reinterpret_cast<ObjectHandle>(read.lParam) : nullptr;
}

bool IsExpanded(HWND tree, HTREEITEM item) {
    return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

}  // namespace

void WorkspaceTree::Filter(const std::string& text) {
    if (!m_workspace) return;
    const bool filtering = !text.empty();
    if (!filtering && !m_filtering) return;
    const ObjectHandle chosen = Selected();
    if (filtering && !m_filtering) SaveExpansion();
    m_filter = TextFilter(text);
    m_kept.clear();
    m_filtering = filtering;
    if (filtering) ShowFiltered();
    else RestoreExpansion(chosen);
}

// Only what the person sees is walked: items below a collapsed one are
// not.
void WorkspaceTree::SaveExpansion() {
    m_savedExpanded.clear();
    m_savedSelected = Selected();
    std::vector<HTREEITEM> next{TreeView_GetRoot(m_window)};
    while (!next.empty()) {
        HTREEITEM item = next.back();
        next.pop_back();
        if (!item) continue;
        next.push_back(TreeView_GetNextSibling(m_window, item));
        if (!IsExpanded(m_window, item)) continue;
        m_savedExpanded.push_back(ObjectOfItem(m_window, item));
        next.push_back(TreeView_GetChild(m_window, item));
    }
}

// The whole tree again, filled as it is opened: each item expanded before
// is expanded again (its parent's came first), and the object selected in
// the filtered view, or else the one selected before, is selected.
void WorkspaceTree::RestoreExpansion(ObjectHandle chosen) {
    const std::vector<ObjectHandle> expanded = std::move(m_savedExpanded);
    const ObjectHandle selected = chosen ? chosen : m_savedSelected;
    Show(m_workspace);
    for (ObjectHandle object : expanded)
        if (HTREEITEM item = ItemOf(object)) TreeView_Expand(m_window, item, TVE_EXPAND);
    if (!selected || !Select(selected)) TreeView_SelectItem(m_window, TreeView_GetRoot(m_window));
    TreeView_EnsureVisible(m_window, TreeView_GetSelection(m_window));
}

HTREEITEM WorkspaceTree::InsertShown(HTREEITEM parent, ObjectHandle object, bool expanded) {
    const ObjectFacts facts = m_workspace->Facts(object);
    std::wstring label = FromLibraryText(Label(facts));
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = label.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(object);
    Describe(insert.item, object, facts);
    insert.item.cChildren = expanded ? 1 : 0;
    insert.item.stateMask |= TVIS_EXPANDED;
    if (expanded) insert.item.state |= TVIS_EXPANDED;
    HTREEITEM item = TreeView_InsertItem(m_window, &insert);
    if (!item) return nullptr;
    m_items[object] = item;
    if (!(insert.item.state & TVIS_STATEIMAGEMASK)) TreeView_SetItemState(m_window, item, 0, TVIS_STATEIMAGEMASK);
    return item;
}

// Top down from the root, each shown container's rows in their order, the
// items inserted expanded as they come, so that no expansion is asked of
// the control afterwards. The object selected stays selected when it
// matches; else the first match is (a leaf of the view matches: it is shown
// for no object below it).
void WorkspaceTree::ShowFiltered() {
    const ObjectHandle selected = Selected();
    TreeView_DeleteAllItems(m_window);
    m_items.clear();
    m_filled.clear();
    std::unordered_set<ObjectHandle> shown, parents;
    for (ObjectHandle match : m_workspace->Matching(m_filter))
        for (ObjectHandle at = match; at && shown.insert(at).second;) {
            at = m_workspace->Parent(at);
            parents.insert(at);
        }
    ObjectHandle root = m_workspace->Root();
    if (!shown.count(root)) return;
    HTREEITEM first = nullptr;
    std::vector<std::pair<HTREEITEM, ObjectHandle>> next{{TVI_ROOT, root}};
    while (!next.empty()) {
        const auto [parent, object] = next.back();
        next.pop_back();
        const bool hasShownRows = parents.count(object) > 0;
        HTREEITEM item = InsertShown(parent, object, hasShownRows);
        if (item && !first && (!hasShownRows || m_filter.Matches(m_workspace->Facts(object)))) first = item;
        if (!item || !hasShownRows) continue;
        const std::vector<ObjectHandle> rows = m_workspace->Rows(object);
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (shown.count(*row)) next.push_back({item, *row});
    }
    HTREEITEM kept = ItemOf(selected);
    if (kept && !m_filter.Matches(m_workspace->Facts(selected))) kept = nullptr;
    TreeView_SelectItem(m_window, kept ? kept : first);
    TreeView_EnsureVisible(m_window, kept ? kept : first);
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

void WorkspaceTree::ApplyFiltered(const TreeChanges& changes) {
    std::unordered_set<ObjectHandle> removed(changes.removed.begin(), changes.removed.end());
    std::vector<ObjectHandle> parents;
    for (ObjectHandle object : changes.removed) {
        if (HTREEITEM item = ItemOf(object))
            if (HTREEITEM parent = TreeView_GetParent(m_window, item)) parents.push_back(ObjectOfItem(m_window, parent));
        Remove(object);
        m_kept.erase(object);
    }
    auto gone = [&](ObjectHandle object) { return removed.count(object) > 0; };
    m_savedExpanded.erase(std::remove_if(m_savedExpanded.begin(), m_savedExpanded.end(), gone), m_savedExpanded.end());
    if (gone(m_savedSelected)) m_savedSelected = nullptr;
    for (ObjectHandle parent : parents)
        if (!gone(parent)) PruneUp(parent);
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

}  // namespace geo2d::desktop
