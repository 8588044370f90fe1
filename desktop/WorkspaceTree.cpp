// The workspace's tree view (see WorkspaceTree.h for its invariants).
#include "WorkspaceTree.h"

#include <cassert>
#include <vector>

#include "TreeIcons.h"
#include "WindowText.h"

namespace geo2d::desktop {
namespace {

ObjectHandle ObjectOf(LPARAM param) { return reinterpret_cast<ObjectHandle>(param); }

// Posted by the control to itself: hands the pending toggle on once the
// click or key that asked for it is over.
constexpr UINT kToggleMessage = WM_APP + 40;

// The state images of TVS_CHECKBOXES: none, clear, checked.
constexpr UINT kNoBox = 0, kClearBox = 1, kCheckedBox = 2;

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

// The check boxes are asked for after the control is made, as the control
// builds its state images then.
WorkspaceTree::WorkspaceTree(HWND parent, int id)
    : m_window(CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                                   TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr)),
      m_parent(parent), m_id(id), m_iconSize(TreeIconSize(ScreenDpi())), m_icons(MakeTreeIcons(m_iconSize)) {
    SetWindowLongPtrW(m_window, GWL_STYLE, GetWindowLongPtrW(m_window, GWL_STYLE) | TVS_CHECKBOXES);
    if (m_icons) TreeView_SetImageList(m_window, m_icons, TVSIL_NORMAL);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_controlProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WorkspaceTree::ControlProcedure)));
}

WorkspaceTree::~WorkspaceTree() {
    for (HWND control : {m_window, m_other}) {
        if (!IsWindow(control)) continue;
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_controlProcedure));
        SetWindowLongPtrW(control, GWLP_USERDATA, 0);
        TreeView_SetImageList(control, nullptr, TVSIL_NORMAL);
    }
    if (m_icons) ImageList_Destroy(m_icons);
}

// Drawing the icons is most of what making the tree costs: a DPI that asks
// for the size the list has already keeps it.
void WorkspaceTree::UseDpi(int dpi) {
    const int size = TreeIconSize(dpi);
    if (m_icons && size == m_iconSize) return;
    HIMAGELIST icons = MakeTreeIcons(size);
    if (!icons) return;
    m_iconSize = size;
    // Both views, the whole tree and the filtered one, draw from the list.
    for (HWND view : {m_window, m_other})
        if (view) TreeView_SetImageList(view, icons, TVSIL_NORMAL);
    if (m_icons) ImageList_Destroy(m_icons);
    m_icons = icons;
}

LRESULT CALLBACK WorkspaceTree::ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WorkspaceTree*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // The view not shown (the whole tree while filtered) takes no input.
    if (window != self->m_window) return CallWindowProcW(self->m_controlProcedure, window, message, wParam, lParam);
    return self->OnControlMessage(message, wParam, lParam);
}

// A click on a check box and Space never reach the control, which would
// toggle the box itself: the box follows the object's state only.
LRESULT WorkspaceTree::OnControlMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        if (OnBoxClick(lParam) || OnSelectingClick(wParam, lParam)) return 0;
        return OnPlainClick(message, wParam, lParam);
    // A second Ctrl+click soon after the first comes as a double click.
    case WM_LBUTTONDBLCLK:
        if (OnBoxClick(lParam) || OnSelectingClick(wParam, lParam)) return 0;
        break;
    case WM_KEYDOWN:
        if (wParam != VK_SPACE) break;
        // The root has no box to turn over, as its menu has no item for it.
        if (!RequestToggle(TreeView_GetSelection(m_window))) MessageBeep(MB_OK);
        return 0;
    case WM_CHAR:
        if (wParam == L' ') return 0;
        break;
    // The control draws its focused item again as the focus comes or goes;
    // every other selected item changes its look with it.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (m_selection.Count() > 1) InvalidateRect(m_window, nullptr, FALSE);
        break;
    // Alt+Space opens the window's system menu: the control, which would
    // turn the selected item's box over for that Space too, never sees it.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        if (wParam == VK_SPACE || wParam == L' ') return DefWindowProcW(m_window, message, wParam, lParam);
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE) return 0;
        break;
    case kToggleMessage: {
        ObjectHandle object = m_pendingToggle;
        m_pendingToggle = nullptr;
        if (object && m_toggle && ItemOf(object)) m_toggle(object);
        return 0;
    }
    default:
        break;
    }
    return CallWindowProcW(m_controlProcedure, m_window, message, wParam, lParam);
}

// True when the click at `at` (client coordinates) was on a check box.
bool WorkspaceTree::OnBoxClick(LPARAM at) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    HTREEITEM item = TreeView_HitTest(m_window, &hit);
    if (!item || !(hit.flags & TVHT_ONITEMSTATEICON)) return false;
    SetFocus(m_window);
    RequestToggle(item);
    return true;
}

// The item under a point of the client area, on its icon or label.
static HTREEITEM ItemOnLabel(HWND tree, LPARAM at) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    HTREEITEM item = TreeView_HitTest(tree, &hit);
    return item && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ? item : nullptr;
}

// A click with Ctrl or Shift never reaches the control, which would select
// the item alone: the selection takes it.
bool WorkspaceTree::OnSelectingClick(WPARAM keys, LPARAM at) {
    if (!(keys & (MK_CONTROL | MK_SHIFT))) return false;
    HTREEITEM item = ItemOnLabel(m_window, at);
    if (!item) return false;
    SetFocus(m_window);
    m_selection.Click(item, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
    return true;
}

// The control selects the clicked item once the button is up; a click on
// the item it had already leaves it alone in the selection too.
LRESULT WorkspaceTree::OnPlainClick(UINT message, WPARAM keys, LPARAM at) {
    HTREEITEM item = ItemOnLabel(m_window, at);
    const LRESULT result = CallWindowProcW(m_controlProcedure, m_window, message, keys, at);
    if (item && TreeView_GetSelection(m_window) == item) m_selection.SelectAlone(item);
    return result;
}

// False when the item has no check box.
bool WorkspaceTree::RequestToggle(HTREEITEM item) {
    if (!item || !(TreeView_GetItemState(m_window, item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK)) return false;
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    if (!TreeView_GetItem(m_window, &read)) return false;
    m_pendingToggle = ObjectOf(read.lParam);
    PostMessageW(m_window, kToggleMessage, 0, 0);
    return true;
}

void WorkspaceTree::Show(DesktopWorkspace* workspace) {
    const bool filtering = m_filtering && workspace;
    LeaveFilterView();
    m_workspace = nullptr;
    m_pendingToggle = nullptr;
    TreeView_DeleteAllItems(m_window);
    m_selection.Clear();
    m_items.clear();
    m_filled.clear();
    m_stale.clear();
    m_workspace = workspace;
    if (!workspace || !workspace->Root()) return;
    HTREEITEM root = Insert(TVI_ROOT, TVI_LAST, workspace->Root());
    TreeView_Expand(m_window, root, TVE_EXPAND);
    TreeView_SelectItem(m_window, root);
    if (filtering) EnterFilterView();
}

// An alias is shown when it adds something: "L3" with alias "别名" gives "L3 (别名)", while an empty
// or equal alias leaves the plain name.
std::string WorkspaceTree::Label(const ObjectFacts& facts) {
    if (facts.alias.empty() || facts.alias == facts.displayName) return facts.displayName;
    return facts.displayName + " (" + facts.alias + ")";
}

// The root has no check box: it offers no show or hide of its own.
void WorkspaceTree::Describe(TVITEMW& item, ObjectHandle object, const ObjectFacts& facts) const {
    const bool root = m_workspace->Parent(object) == nullptr;
    const bool seen = !facts.hidden && !facts.hiddenAbove;
    const int icon = !seen ? kIconHidden : root ? kIconRoot : facts.isContainer ? kIconLayer : kIconElement;
    item.mask |= TVIF_STATE | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.stateMask = TVIS_CUT | TVIS_STATEIMAGEMASK;
    item.state = (facts.hiddenAbove ? TVIS_CUT : 0) |
                 INDEXTOSTATEIMAGEMASK(root ? kNoBox : facts.hidden ? kClearBox : kCheckedBox);
    item.iImage = item.iSelectedImage = icon;
    HTREEITEM shown = ShowsFilter() ? ItemOf(object) : nullptr;
    item.cChildren = ShowsFilter() ? (shown && TreeView_GetChild(m_window, shown) ? 1 : 0) : facts.rows > 0 ? 1 : 0;
}

// hasRows, when given, says whether the item gets a button, in place of
// what Describe finds.
HTREEITEM WorkspaceTree::Insert(HTREEITEM parent, HTREEITEM after, ObjectHandle object, std::optional<bool> hasRows) {
    const ObjectFacts facts = m_workspace->Facts(object);
    std::wstring label = FromLibraryText(Label(facts));
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = label.data();
    insert.item.lParam = reinterpret_cast<LPARAM>(object);
    Describe(insert.item, object, facts);
    if (hasRows) insert.item.cChildren = *hasRows ? 1 : 0;
    HTREEITEM item = TreeView_InsertItem(m_window, &insert);
    if (!item) return nullptr;
    m_items[object] = item;
    // The control gives every new item a box; one without is set after.
    if (!(insert.item.state & TVIS_STATEIMAGEMASK)) TreeView_SetItemState(m_window, item, 0, TVIS_STATEIMAGEMASK);
    return item;
}

void WorkspaceTree::Fill(HTREEITEM item, ObjectHandle object) {
    if (!m_filled.insert(object).second) return;
    ManyReads reads(*m_workspace);
    for (ObjectHandle row : m_workspace->Rows(object)) Insert(item, TVI_LAST, row);
}

// An item that would show the same is left alone: setting it lays out
// every row shown (a parent of many rows is named stale by each addition).
void WorkspaceTree::Update(HTREEITEM item, ObjectHandle object) {
    const ObjectFacts facts = m_workspace->Facts(object);
    std::wstring label = FromLibraryText(Label(facts));
    TVITEMW update{};
    update.mask = TVIF_TEXT;
    update.hItem = item;
    update.pszText = label.data();
    Describe(update, object, facts);
    if (!Shows(update)) TreeView_SetItem(m_window, &update);
}

bool WorkspaceTree::Shows(const TVITEMW& wanted) const {
    wchar_t text[512] = {0};
    TVITEMW shown{};
    shown.mask = wanted.mask;
    shown.hItem = wanted.hItem;
    shown.stateMask = wanted.stateMask;
    shown.pszText = text;
    shown.cchTextMax = 511;
    if (!TreeView_GetItem(m_window, &shown)) return false;
    return (shown.state & wanted.stateMask) == (wanted.state & wanted.stateMask) && shown.iImage == wanted.iImage &&
           shown.iSelectedImage == wanted.iSelectedImage && (shown.cChildren != 0) == (wanted.cChildren != 0) &&
           wanted.pszText && lstrcmpW(text, wanted.pszText) == 0;
}

// Every item below a changed layer may be greyed or not now, though its
// object did not change: each is updated once, however many of the layers
// above it changed.
void WorkspaceTree::StaleBelow(HTREEITEM top, std::unordered_set<HTREEITEM>* walked) {
    std::vector<HTREEITEM> next{TreeView_GetChild(m_window, top)};
    while (!next.empty()) {
        HTREEITEM item = next.back();
        next.pop_back();
        if (!item || !walked->insert(item).second) continue;
        next.push_back(TreeView_GetNextSibling(m_window, item));
        next.push_back(TreeView_GetChild(m_window, item));
        TVITEMW read{};
        read.mask = TVIF_PARAM;
        read.hItem = item;
        if (TreeView_GetItem(m_window, &read)) m_stale.insert(ObjectOf(read.lParam));
    }
}

void WorkspaceTree::Apply(const TreeChanges& changes) {
    if (!m_workspace) return;
    ManyReads reads(*m_workspace);
    if (ShowsFilter()) return ApplyFiltered(changes);
    for (ObjectHandle object : changes.removed) Remove(object);
    for (ObjectHandle object : changes.added) Add(object);
    std::unordered_set<HTREEITEM> walked;
    for (ObjectHandle object : changes.changed) {
        m_stale.insert(object);
        if (HTREEITEM item = ItemOf(object)) StaleBelow(item, &walked);
    }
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
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    const UINT state = TreeView_GetItemState(m_window, item, TVIS_CUT | TVIS_SELECTED);
    // Every selected item is drawn as the control draws its own selection;
    // the focused item that Ctrl+click took out of it, as any other.
    const bool focused = GetFocus() == m_window;
    const bool selected = (state & TVIS_SELECTED) != 0;
    if (selected) {
        draw.clrText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        draw.clrTextBk = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    } else if (draw.nmcd.uItemState & CDIS_SELECTED) {
        draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
        draw.clrTextBk = GetSysColor(COLOR_WINDOW);
    }
    if (state & TVIS_CUT) {
        // A hidden object is drawn grey, also when selected.
        draw.clrText = GetSysColor(COLOR_GRAYTEXT);
        if (selected) draw.clrTextBk = GetSysColor(COLOR_BTNFACE);
    }
    return CDRF_DODEFAULT;
}

bool WorkspaceTree::Notify(NMHDR& header, LRESULT* result) {
    if (header.hwndFrom != m_window) return false;
    switch (header.code) {
    case TVN_ITEMEXPANDINGW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        if ((change.action & TVE_EXPAND) && m_workspace && !ShowsFilter()) Fill(change.itemNew.hItem, ObjectOf(change.itemNew.lParam));
        *result = FALSE;
        return true;
    }
    case TVN_DELETEITEMW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        ObjectHandle object = ObjectOf(change.itemOld.lParam);
        m_selection.Forget(object);
        m_items.erase(object);
        if (m_pendingToggle == object) m_pendingToggle = nullptr;
        m_filled.erase(object);
        m_stale.erase(object);
        m_unsorted.erase(object);
        *result = 0;
        return true;
    }
    // Left to the parent as well (false): others follow the focused item.
    case TVN_SELCHANGEDW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        m_selection.CaretMoved(change.itemNew.hItem, change.action);
        return false;
    }
    case TVN_ITEMEXPANDEDW: {
        const auto& change = reinterpret_cast<const NMTREEVIEWW&>(header);
        if (change.action & TVE_COLLAPSE) m_selection.Collapsed(change.itemNew.hItem);
        return false;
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

void WorkspaceTree::SelectAlone(ObjectHandle object) {
    if (HTREEITEM item = ItemOf(object)) m_selection.SelectAlone(item);
}

bool WorkspaceTree::Select(ObjectHandle object) {
    if (!m_workspace || !object) return false;
    std::vector<ObjectHandle> chain;
    for (ObjectHandle at = m_workspace->Parent(object); at; at = m_workspace->Parent(at)) chain.push_back(at);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (HTREEITEM item = ItemOf(*it)) TreeView_Expand(m_window, item, TVE_EXPAND);
    HTREEITEM item = ItemOf(object);
    if (!item) return false;
    m_selection.SelectAlone(item);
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
