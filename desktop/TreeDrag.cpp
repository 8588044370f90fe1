// Dragging an object in the workspace tree (see TreeDrag.h).
#include "TreeDrag.h"

#include <vector>

#include "TreeItemObject.h"
#include "WindowText.h"

namespace geo2d::desktop {
namespace {

// The position among parent's rows of object's kind that a place just
// before (or after) the row `at` stands for, object itself left out.
long PositionBy(DesktopWorkspace& workspace, ObjectHandle parent, ObjectHandle object, ObjectHandle at, bool after) {
    // Layers and other objects are counted apart. Among the rows layer, node, layer, a node
    // brought from elsewhere and dropped after the last layer gets position 1, for the one node
    // before it.
    const bool layer = workspace.Facts(object).isContainer;
    long position = 0;
    for (ObjectHandle row : workspace.Rows(parent)) {
        // The dragged object is not counted, so within its own parent the position is the one it
        // has once taken out of the old place.
        if (row == object) continue;
        // For a place before `at` the count stops short of that row; for a place after it the row
        // is counted first, if of the same kind, and the loop then ends.
        if (row == at && !after) break;
        if (workspace.Facts(row).isContainer == layer) ++position;
        if (row == at) break;
    }
    return position;
}

// The insertion mark: a line along the row's upper or lower edge, from
// its icon to past its label, with a tick at each end. Drawn on the
// control, which paints it away with the next painting of the row; the
// tree view's own mark (TVM_SETINSERTMARK) cannot be taken away again by
// every version of the control.
void DrawMark(HWND tree, const DropPlace& place) {
    RECT label{};
    // Fails when the item is not visible, as under a collapsed parent; no mark is drawn then.
    if (!TreeView_GetItemRect(tree, place.item, &label, TRUE)) return;
    const int icon = GetSystemMetrics(SM_CXSMICON) + 3;
    const LONG y = place.after ? label.bottom - 1 : label.top;
    HDC dc = GetDC(tree);
    if (!dc) return;
    // A system brush belongs to the system and is not deleted here.
    HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
    const RECT line{label.left - icon, y - 1, label.right + 8, y + 1};
    const RECT left{line.left, y - 3, line.left + 2, y + 3}, right{line.right - 2, y - 3, line.right, y + 3};
    for (const RECT& part : {line, left, right}) FillRect(dc, &part, ink);
    ReleaseDC(tree, dc);
}

std::wstring NameOf(DesktopWorkspace& workspace, ObjectHandle object) {
    return L"\"" + FromLibraryText(WorkspaceTree::Label(workspace.Facts(object))) + L"\"";
}

}  // namespace

DropPlace TreeDrag::PlaceAt(HWND tree, DesktopWorkspace& workspace, ObjectHandle object, POINT client) {
    DropPlace place;
    TVHITTESTINFO hit{};
    hit.pt = client;
    HTREEITEM item = TreeView_HitTest(tree, &hit);
    ObjectHandle target = ObjectOfItem(tree, item);
    RECT row{};
    // A place without a parent is how the rest of the class knows that there is nowhere to drop:
    // beside the rows, or over the dragged object itself.
    if (!target || target == object || !TreeView_GetItemRect(tree, item, &row, FALSE)) return place;
    place.item = item;
    place.target = target;
    // A row from 100 to 120 has quarters of 5: y below 105 means before it, 115 and more after it,
    // and 105 to 114 onto it.
    const long quarter = (row.bottom - row.top) / 4;
    ObjectHandle parent = workspace.Parent(target);
    const bool before = client.y < row.top + quarter, after = client.y >= row.bottom - quarter;
    // The root has no parent to be placed in, so its whole height counts as a drop onto it.
    if (!parent || !(before || after)) {
        place.parent = target;
        place.onto = true;
        return place;
    }
    place.parent = parent;
    place.after = after;
    place.position = PositionBy(workspace, parent, object, target, after);
    return place;
}

void TreeDrag::Begin(const NMTREEVIEWW& begin, DesktopWorkspace& workspace) {
    // Clears up a drag still running, whose image and capture would otherwise be left over.
    End();
    HWND tree = m_tree.Handle();
    ObjectHandle object = reinterpret_cast<ObjectHandle>(begin.itemNew.lParam);
    // The root stays where it is: an object without a parent starts no drag.
    if (!object || !workspace.Parent(object)) return;
    // Only the address is kept, so the workspace must outlive the drag.
    m_workspace = &workspace;
    m_object = object;
    TreeView_SelectItem(tree, begin.itemNew.hItem);
    m_image = TreeView_CreateDragImage(tree, begin.itemNew.hItem);
    RECT label{};
    TreeView_GetItemRect(tree, begin.itemNew.hItem, &label, TRUE);
    // The hot spot is the pointer's offset within the label, so the image stays under the pointer
    // as it was grabbed. Without an image the drag goes on, shown by the marks and the status line
    // alone.
    if (m_image && ImageList_BeginDrag(m_image, 0, begin.ptDrag.x - label.left, begin.ptDrag.y - label.top))
        ImageList_DragEnter(tree, begin.ptDrag.x, begin.ptDrag.y);
    // From here the mouse messages go to the owner, which is why OnMessage maps its points to the
    // tree.
    SetCapture(m_owner);
    m_status(L"moving " + NameOf(workspace, object) + L": drop it between two rows, or on a layer; Esc cancels");
}

bool TreeDrag::OnMessage(UINT message, WPARAM, LPARAM lParam) {
    if (!Dragging()) return false;
    // The casts to short keep the sign: with the capture held, the pointer may be left of or above
    // the owner, where coordinates are negative.
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_MOUSEMOVE:
        MapWindowPoints(m_owner, m_tree.Handle(), &at, 1);
        Track(at);
        return true;
    case WM_LBUTTONUP: {
        MapWindowPoints(m_owner, m_tree.Handle(), &at, 1);
        // Tracked once more, so that the drop goes by the point of release and not by the last
        // move.
        Track(at);
        // Copied because End clears both members. End comes before m_drop, so the move runs with
        // the capture, the image and the highlight already gone.
        const ObjectHandle object = m_object;
        const DropPlace place = m_place;
        End();
        if (place.parent) m_drop(object, place);
        else m_status(L"nothing moved: the drop was not over another row");
        return true;
    }
    case WM_RBUTTONDOWN:
        End();
        m_status(L"nothing moved");
        return true;
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture; the drag goes on if that is the owner
        // itself.
        if (reinterpret_cast<HWND>(lParam) != m_owner) End();
        return true;
    default:
        return false;
    }
}

void TreeDrag::Track(POINT client) {
    const DropPlace place = PlaceAt(m_tree.Handle(), *m_workspace, m_object, client);
    // The tree is repainted and the status reworded only when the place looks different, not at
    // every move of the pointer. m_place is still renewed each time.
    if (place.item != m_place.item || place.onto != m_place.onto || place.after != m_place.after) Show(place);
    m_place = place;
    if (m_image) ImageList_DragMove(client.x, client.y);
}

// The image is hidden while the control draws the mark or the highlight.
void TreeDrag::Show(const DropPlace& place) {
    HWND tree = m_tree.Handle();
    if (m_image) ImageList_DragShowNolock(FALSE);
    // A drop onto a row highlights it; for a place between rows the null item takes the highlight
    // away.
    TreeView_SelectDropTarget(tree, place.onto ? place.item : nullptr);
    InvalidateRect(tree, nullptr, FALSE);
    // Paints at once, which wipes the old mark. Left pending, that painting would come after
    // DrawMark and wipe the new one.
    UpdateWindow(tree);
    if (place.item && !place.onto) DrawMark(tree, place);
    if (m_image) ImageList_DragShowNolock(TRUE);
    if (!place.parent) {
        m_status(L"moving " + NameOf(*m_workspace, m_object) + L": not over another row");
        return;
    }
    // Asked while still dragging, so that the person reads the reason before letting go; an empty
    // text means the move is allowed.
    const std::string refusal = m_workspace->MoveRefusal(m_object, place.parent);
    if (!refusal.empty()) {
        m_status(L"cannot drop here: " + FromLibraryText(refusal));
        return;
    }
    const std::wstring where = place.onto ? L" into " + NameOf(*m_workspace, place.parent)
                                          : (place.after ? L" after " : L" before ") +
                                                NameOf(*m_workspace, place.target) + L" in " +
                                                NameOf(*m_workspace, place.parent);
    m_status(L"drop to move " + NameOf(*m_workspace, m_object) + where);
}

// Forgets the drag first: releasing the capture comes back here.
void TreeDrag::End() {
    // Makes a second call do nothing, so Begin can call this freely and the call that comes back
    // from ReleaseCapture stops here.
    if (!m_object) return;
    m_object = nullptr;
    m_place = DropPlace();
    HWND tree = m_tree.Handle();
    if (m_image) {
        ImageList_DragLeave(tree);
        ImageList_EndDrag();
        ImageList_Destroy(m_image);
        m_image = nullptr;
    }
    TreeView_SelectDropTarget(tree, nullptr);
    InvalidateRect(tree, nullptr, FALSE);
    // Released only if the owner still holds it; after WM_CAPTURECHANGED another window may have
    // it.
    if (GetCapture() == m_owner) ReleaseCapture();
    m_workspace = nullptr;
}

}  // namespace geo2d::desktop
