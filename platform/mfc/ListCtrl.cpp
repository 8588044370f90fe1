// CListCtrl: every member is a list-view message to the control, so that
// the wrapper and messages sent directly read back the same state.
#include <string>

#include "mfc/afxcmn.h"

// Turns calls on the wrapper into messages for the window in m_hWnd and casts the answers back,
// with Send as the common path. The wrapper keeps no copy of rows, columns or colours, so nothing
// here can get out of step with the control. Values travel in LVITEM and LVCOLUMN structures on
// the stack, which is enough because SendMessage returns only after the control has handled them.
// Before a window is attached the two insertions answer -1 themselves, while the other calls give
// whatever SendMessage answers for a null handle.
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::CListCtrl() = default;

CListCtrl::~CListCtrl() = default;

LRESULT CListCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

// A width or sub-item of -1 means not given: its mask bit stays clear, so the control ignores the
// field and uses its own default.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = nFormat;
    // LVCOLUMN also serves for reading, so its text pointer is not const; an insertion only reads
    // through it.
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    // Without this test the 0 that comes back for a null window would look like a column inserted
    // at index 0.
    if (!m_hWnd) return -1;
    return static_cast<int>(Send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

BOOL CListCtrl::DeleteColumn(int nCol) { return static_cast<BOOL>(Send(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol), 0)); }

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    // MAKELPARAM keeps the low 16 bits, so the special widths -1 and -2 arrive as 0xFFFF and
    // 0xFFFE and are negative again once read as a short.
    return static_cast<BOOL>(Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELPARAM(cx, 0)));
}

int CListCtrl::GetColumnWidth(int nCol) const {
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol), 0));
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
    LVITEM item{};
    item.mask = nMask;
    item.iItem = nItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrl::InsertItem(const LVITEM* pItem) {
    if (!m_hWnd) return -1;
    return static_cast<int>(Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::DeleteItem(int nItem) { return static_cast<BOOL>(Send(LVM_DELETEITEM, static_cast<WPARAM>(nItem), 0)); }

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(Send(LVM_DELETEALLITEMS, 0, 0)); }

int CListCtrl::GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0)); }

// The row travels in wParam; the structure carries only the column and the text.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(Send(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    // The control reports how much it copied, not whether it cut the text. A count of size - 1 may
    // mean a full buffer, so the text is read again with twice the room: 300 bytes give 255 at
    // first, then 300 of a possible 511. A missing row copies 0 and ends the loop at once with an
    // empty string.
    for (int size = 256;; size *= 2) {
        std::string buffer(static_cast<size_t>(size), '\0');
        LVITEM item{};
        item.iSubItem = nSubItem;
        item.pszText = &buffer[0];
        item.cchTextMax = size;
        int copied = static_cast<int>(Send(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
        if (copied < size - 1) return CString(buffer.data(), copied);
    }
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), static_cast<LPARAM>(nMask)));
}

// Only the bits in nMask change. Row -1 stands for every row, and the cast through LONG_PTR keeps
// it -1 when widened to 64 bits.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEM item{};
    item.state = nState;
    item.stateMask = nMask;
    return static_cast<BOOL>(Send(LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<LONG_PTR>(nItem)), reinterpret_cast<LPARAM>(&item)));
}

// The search starts after nItem, so -1 includes the first row; the answer is -1 when no row is
// left.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(static_cast<LONG_PTR>(nItem)), nFlags));
}

int CListCtrl::GetSelectionMark() const { return static_cast<int>(Send(LVM_GETSELECTIONMARK, 0, 0)); }

COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(Send(LVM_GETBKCOLOR, 0, 0)); }
BOOL CListCtrl::SetBkColor(COLORREF cr) { return static_cast<BOOL>(Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(Send(LVM_GETTEXTCOLOR, 0, 0)); }
BOOL CListCtrl::SetTextColor(COLORREF cr) { return static_cast<BOOL>(Send(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(cr))); }
COLORREF CListCtrl::GetTextBkColor() const { return static_cast<COLORREF>(Send(LVM_GETTEXTBKCOLOR, 0, 0)); }
BOOL CListCtrl::SetTextBkColor(COLORREF cr) { return static_cast<BOOL>(Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr))); }

DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }

// With wParam 0 the new style replaces all the bits, not just those it names. The answer is the
// style before the change.
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    return static_cast<DWORD>(Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
}
