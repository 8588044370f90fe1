// The framework's wrappers of the common controls: CListCtrl, a report-view
// list driven entirely by list-view messages, so that whatever a module sets
// through the wrapper or by sending messages itself reads back the same.
#pragma once

#include "mfc/afxwin.h"
#include "win32/CommCtrl.h"

class AFX_PLATFORM_API CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    ~CListCtrl() override;

    // Columns. nWidth -1 leaves the width unset (the list view's own default
    // until LVM_SETCOLUMNWIDTH: 0 in our in-memory list views);
    // nSubItem -1 gives the column its own index as sub-item. Answers the
    // new column's index, -1 on failure.
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    BOOL DeleteColumn(int nCol);
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;

    // Rows. nItem past the end appends. Answers the new row's index, -1 on
    // failure.
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask,
                   int nImage, LPARAM lParam);
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(const LVITEM* pItem);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // FALSE for a row or column that does not exist.
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    // "" for a row or column that does not exist.
    CString GetItemText(int nItem, int nSubItem) const;
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    int GetNextItem(int nItem, int nFlags) const;
    int GetSelectionMark() const;

    // Look.
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF cr);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF cr);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF cr);
    DWORD GetExtendedStyle() const;
    // Answers the previous extended style.
    DWORD SetExtendedStyle(DWORD dwNewStyle);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
};
