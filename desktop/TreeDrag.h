// Dragging an object in the workspace tree to move it, as a person drags
// an item in a tree view: the tree view starts the drag (TVN_BEGINDRAG)
// once the pressed button has moved far enough; from then on the owner
// window holds the mouse, the item's drag image follows the pointer, and
// the place a release would drop it at is shown: an insertion mark between
// two rows (the object goes there, among those siblings) or the row
// highlighted as the drop target (the object goes into that layer, last
// among its kind). While the pointer is over a place the
// workspace refuses, the status callback says why; the release there
// changes nothing, and the drop callback is told of the others.
//
// Ownership: the drag borrows the tree and the workspace for its own life;
// the owner passes it its mouse and capture messages. States: idle or
// dragging (from Begin to the release, Esc, or the capture lost). Every
// call comes on the user-interface thread.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "DesktopWorkspace.h"
#include "WorkspaceTree.h"

namespace geo2d::desktop {

// Where a release would put the dragged object: under parent at position
// among its rows of the object's kind (DesktopWorkspace::Move); parent null
// for nowhere (over no item, or over the object itself).
struct DropPlace {
    ObjectHandle parent = nullptr;
    long position = -1;
    // How the control shows it: the row highlighted (onto), or an insertion
    // mark before or after the row.
    HTREEITEM item = nullptr;
    ObjectHandle target = nullptr;  // the row's object
    bool onto = false;
    bool after = false;
};

class TreeDrag final {
public:
    using Drop = std::function<void(ObjectHandle object, const DropPlace& place)>;
    using Status = std::function<void(const std::wstring& text)>;

    TreeDrag(HWND owner, WorkspaceTree& tree, Drop drop, Status status)
        : m_owner(owner), m_tree(tree), m_drop(std::move(drop)), m_status(std::move(status)) {}
    TreeDrag(const TreeDrag&) = delete;
    TreeDrag& operator=(const TreeDrag&) = delete;
    ~TreeDrag() { End(); }

    bool Dragging() const { return m_object != nullptr; }
    // The tree view's TVN_BEGINDRAGW: the drag of its item starts, on
    // workspace (borrowed until the drag ends). The root is not dragged.
    void Begin(const NMTREEVIEWW& begin, DesktopWorkspace& workspace);
    // The owner's messages while dragging (mouse moves, the release, the
    // capture taken away); true when the drag took the message.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Esc: the drag ends, nothing dropped.
    void Cancel() {
        if (!Dragging()) return;
        End();
        m_status(L"nothing moved");
    }

    // The place a release at a point of the tree's client area would drop
    // the object at: in the upper quarter of a row just before that row's
    // object among its siblings, in the lower quarter just after it,
    // elsewhere on the row (and anywhere on the root's row) onto it.
    // Nowhere over no row or over the object's own.
    static DropPlace PlaceAt(HWND tree, DesktopWorkspace& workspace, ObjectHandle object, POINT client);

private:
    void Track(POINT client);
    void Show(const DropPlace& place);
    void End();

    HWND m_owner;
    WorkspaceTree& m_tree;
    Drop m_drop;
    Status m_status;
    DesktopWorkspace* m_workspace = nullptr;
    ObjectHandle m_object = nullptr;
    HIMAGELIST m_image = nullptr;
    DropPlace m_place;
};

}  // namespace geo2d::desktop
