// The workspace's tree view (see WorkspaceTree.h for its invariants).
#include "WorkspaceTree.h"

#include <cassert>
#include <vector>

#include "WindowText.h"

namespace geo2d::desktop {
namespace {

ObjectHandle ObjectOf(LPARAM param) { return reinterpret_cast<ObjectHandle>(param); }

}  // namespace

// Created with no size, so the control stays invisible until the parent lays it out. For a child
// window the menu argument carries the control id.
WorkspaceTree::WorkspaceTree(HWND parent, int id)
    : m_window(CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                   TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr)) {}

// Windows destroys a child window together with its parent, so nothing is released here.
WorkspaceTree::~WorkspaceTree() = default;

void WorkspaceTree::Show(DesktopWorkspace* workspace) {
    // Null while the old items go, so a notification sent during the deletion cannot fill items
    // from a workspace that is being replaced.
    m_workspace = nullptr;
    TreeView_DeleteAllItems(m_window);
    m_items.clear();
    m_filled.clear();
    m_stale.clear();
    m_workspace = workspace;
    if (!workspace || !workspace->Root()) return;
    HTREEITEM root = Insert(TVI_ROOT, TVI_LAST, workspace->Root());
    // Expanding sends TVN_ITEMEXPANDING, and Notify answers it by filling in the first level, so
    // the parent must already be routing notifications here.
    TreeView_Expand(m_window, root, TVE_EXPAND);
    TreeView_SelectItem(m_window, root);
}

// An alias is shown when it adds something: "L3" with alias "别名" gives "L3 (别名)", while an empty
// or equal alias leaves the plain name.
std::string WorkspaceTree::Label(const ObjectFacts& facts) {
    if (facts.alias.empty() || facts.alias == facts.displayName) return facts.displayName;
    return facts.displayName + " (" + facts.alias + ")";
}

// Creates one item and no rows below it. The object must be known to the workspace, since its
// facts are read here.
HTREEITEM WorkspaceTree::Insert(HTREEITEM parent, HTREEITEM after, ObjectHandle object) {
    const ObjectFacts facts = m_workspace->Facts(object);
    std::wstring label = FromLibraryText(Label(facts));
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    insert.item.pszText = label.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(object);
    // Claims children before any are inserted, so the expand button appears and opening the item
    // can trigger Fill.
    insert.item.cChildren = facts.rows > 0 ? 1 : 0;
    insert.item.stateMask = TVIS_CUT;
    // The cut state serves as the hidden mark, which CustomDraw reads back when painting.
    insert.item.state = facts.hidden ? TVIS_CUT : 0;
    HTREEITEM item = TreeView_InsertItem(m_window, &insert);
    if (item) m_items[object] = item;
    return item;
}

void WorkspaceTree::Fill(HTREEITEM item, ObjectHandle object) {
    // The first call marks the object as filled and later ones stop here, so collapsing and
    // reopening an item does not insert its rows twice.
    if (!m_filled.insert(object).second) return;
    for (ObjectHandle row : m_workspace->Rows(object)) Insert(item, TVI_LAST, row);
}

void WorkspaceTree::Update(HTREEITEM item, ObjectHandle object) {
    const ObjectFacts facts = m_workspace->Facts(object);
    std::wstring label = FromLibraryText(Label(facts));
    TVITEMW update{};
    update.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
    update.hItem = item;
    update.pszText = label.data();
    update.stateMask = TVIS_CUT;
    update.state = facts.hidden ? TVIS_CUT : 0;
    update.cChildren = facts.rows > 0 ? 1 : 0;
    TreeView_SetItem(m_window, &update);
}

// Removals run first, so an object listed as both removed and added loses its old item and gets a
// new one. Label and mark updates are collected in a set and done last: ten rows added under one
// parent refresh that parent once, and objects without an item by then are skipped.
void WorkspaceTree::Apply(const TreeChanges& changes) {
    for (ObjectHandle object : changes.removed) Remove(object);
    for (ObjectHandle object : changes.added) Add(object);
    for (ObjectHandle object : changes.changed) m_stale.insert(object);
    for (ObjectHandle object : m_unsorted)
        if (HTREEITEM item = ItemOf(object)) SortRows(item, object);
    for (ObjectHandle object : m_stale)
        if (HTREEITEM item = ItemOf(object)) Update(item, object);
    m_unsorted.clear();
    m_stale.clear();
}

// The object is gone: only its item is looked at, and the item of its
// parent, whose child mark may change.
void WorkspaceTree::Remove(ObjectHandle object) {
    HTREEITEM item = ItemOf(object);
    if (!item) return;
    // Read before the deletion, after which the item can no longer be asked for its parent.
    HTREEITEM parent = TreeView_GetParent(m_window, item);
    // Deleting the item deletes its subtree; TVN_DELETEITEM forgets each.
    TreeView_DeleteItem(m_window, item);
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = parent;
    if (parent && TreeView_GetItem(m_window, &read)) m_stale.insert(ObjectOf(read.lParam));
}

void WorkspaceTree::Add(ObjectHandle object) {
    ObjectHandle parent = m_workspace->Parent(object);
    HTREEITEM parentItem = ItemOf(parent);
    // Without a parent item there is nowhere to insert, and the row appears when its ancestors are
    // opened. An object that already has an item is not inserted again.
    if (!parentItem || ItemOf(object)) return;
    // The parent may have had no rows until now, so its expand button needs a refresh even if the
    // new row itself is not inserted yet.
    m_stale.insert(parent);
    m_stale.insert(object);
    if (!m_filled.count(parent)) return;  // inserted with the rest when expanded
    ObjectHandle previous = m_workspace->RowBefore(object);
    // Inserting after the previous row's item keeps workspace order; a first row has no
    // predecessor and goes to the top.
    HTREEITEM after = previous ? ItemOf(previous) : TVI_FIRST;
    // A row before it that comes later in the changes (an undo puts objects
    // back in their recorded places): sorted once all are in.
    if (!after) {
        // If y is reported before its predecessor x, x has no item yet: y goes to the end for now
        // and the parent is noted for SortRows.
        after = TVI_LAST;
        m_unsorted.insert(parent);
    }
    Insert(parentItem, after, object);
}

// Orders two items by their objects' rows.
static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM order) {
    // The sort parameter is the address of the map built in SortRows, and every child item's
    // object must be in it.
    const auto& rows = *reinterpret_cast<const std::unordered_map<ObjectHandle, size_t>*>(order);
    const size_t a = rows.at(ObjectOf(first)), b = rows.at(ObjectOf(second));
    return a < b ? -1 : a > b ? 1 : 0;
}

void WorkspaceTree::SortRows(HTREEITEM item, ObjectHandle object) {
    // Positions are looked up once so that a comparison need not search the rows. The map may be
    // local because the sort finishes before the call returns.
    std::unordered_map<ObjectHandle, size_t> order;
    const std::vector<ObjectHandle> rows = m_workspace->Rows(object);
    for (size_t i = 0; i < rows.size(); ++i) order[rows[i]] = i;
    TVSORTCB sort{};
    sort.hParent = item;
    sort.lpfnCompare = &CompareRows;
    sort.lParam = reinterpret_cast<LPARAM>(&order);
    TreeView_SortChildrenCB(m_window, &sort, FALSE);
}

LRESULT WorkspaceTree::CustomDraw(NMTVCUSTOMDRAW& draw) const {
    // Without this answer the control sends no per-item stage, and hidden objects would be drawn
    // like the others.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    // Reads the state kept in the control, so painting does not query the workspace.
    if (TreeView_GetItemState(m_window, item, TVIS_CUT) & TVIS_CUT) {
        // A hidden object is drawn grey, also when selected.
        draw.clrText = GetSysColor(COLOR_GRAYTEXT);
        if (draw.nmcd.uItemState & CDIS_SELECTED) draw.clrTextBk = GetSysColor(COLOR_BTNFACE);
    }
    return CDRF_DODEFAULT;
}

// True means the notification was handled and result is set. False leaves result untouched, for
// notifications of other windows and for codes not dealt with here.
bool WorkspaceTree::Notify(NMHDR& header, LRESULT* result) {
    if (header.hwndFrom != m_window) return false;
    switch (header.code) {
    case TVN_ITEMEXPANDINGW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        // Collapsing sends the same code without the expand bit and fills nothing.
        if ((change.action & TVE_EXPAND) && m_workspace) Fill(change.itemNew.hItem, ObjectOf(change.itemNew.lParam));
        *result = FALSE;
        return true;
    }
    case TVN_DELETEITEMW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        // For a deletion the item's data arrives in itemOld. Deleting a subtree sends this for
        // each item in it, so no map keeps a handle whose item is gone, and a later object at the
        // same address is not mistaken for the old one.
        ObjectHandle object = ObjectOf(change.itemOld.lParam);
        m_items.erase(object);
        m_filled.erase(object);
        m_stale.erase(object);
        m_unsorted.erase(object);
        *result = 0;
        return true;
    }
    case NM_CUSTOMDRAW:
        *result = CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW&>(header));
        return true;
    default:
        return false;
    }
}

ObjectHandle WorkspaceTree::Selected() const {
    HTREEITEM item = TreeView_GetSelection(m_window);
    if (!item) return nullptr;
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    return TreeView_GetItem(m_window, &read) ? ObjectOf(read.lParam) : nullptr;
}

HTREEITEM WorkspaceTree::ItemOf(ObjectHandle object) const {
    auto it = m_items.find(object);
    return it == m_items.end() ? nullptr : it->second;
}

// Works for objects whose items do not exist yet, because opening the ancestors inserts them.
// False means that no item could be reached.
bool WorkspaceTree::Select(ObjectHandle object) {
    if (!m_workspace || !object) return false;
    std::vector<ObjectHandle> chain;
    // Collected from the nearest parent upwards and walked backwards, because each expansion
    // creates the item the next one needs: for root, L, a the chain is L, root, and root opens
    // before L.
    for (ObjectHandle at = m_workspace->Parent(object); at; at = m_workspace->Parent(at)) chain.push_back(at);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (HTREEITEM item = ItemOf(*it)) TreeView_Expand(m_window, item, TVE_EXPAND);
    HTREEITEM item = ItemOf(object);
    if (!item) return false;
    TreeView_SelectItem(m_window, item);
    TreeView_EnsureVisible(m_window, item);
    return true;
}

ObjectHandle WorkspaceTree::ObjectAt(POINT screen) const {
    TVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(m_window, &hit.pt);
    HTREEITEM item = TreeView_HitTest(m_window, &hit);
    // A hit on the item's icon or label counts; the button, the indent and the empty space beside
    // the label give null.
    if (!item || !(hit.flags & TVHT_ONITEM)) return nullptr;
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    return TreeView_GetItem(m_window, &read) ? ObjectOf(read.lParam) : nullptr;
}

}  // namespace geo2d::desktop
