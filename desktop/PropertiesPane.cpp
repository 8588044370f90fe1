// The properties pane (see PropertiesPane.h).
#include "PropertiesPane.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "WindowText.h"

namespace geo2d::desktop {
namespace {

HWND Child(HWND parent, int id, const wchar_t* kind, const wchar_t* text, DWORD style, DWORD extended) {
    return CreateWindowExW(extended, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void AddColumn(HWND list, int at, const wchar_t* heading, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(heading);
    ListView_InsertColumn(list, at, &column);
}

}  // namespace

// The list takes the focus (Tab) and a selection so that its rows can be
// read one by one, and never an edit: LVS_EDITLABELS is not asked for.
PropertiesPane::PropertiesPane(HWND parent, int titleId, int listId)
    : m_title(Child(parent, titleId, L"STATIC", L"Properties", 0, 0)),
      m_list(Child(parent, listId, WC_LISTVIEWW, L"Properties",
                   WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE)) {
    SendMessageW(m_title, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_FULLROWSELECT);
    AddColumn(m_list, 0, L"Property", 100);
    AddColumn(m_list, 1, L"Value", 200);
}

// The same rows again (a command that left the selected object as it was)
// leave the list alone: filling it lays out and measures every row.
void PropertiesPane::Show(const std::vector<Property>& rows) {
    if (m_filled && rows.size() == m_shown.size() &&
        std::equal(rows.begin(), rows.end(), m_shown.begin(), [](const Property& a, const Property& b) {
            return a.name == b.name && a.value == b.value;
        }))
        return;
    m_shown = rows;
    m_filled = true;
    SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(m_list);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::wstring name = FromLibraryText(rows[i].name), value = FromLibraryText(rows[i].value);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = name.data();
        const int at = ListView_InsertItem(m_list, &item);
        if (at >= 0) ListView_SetItemText(m_list, at, 1, value.data());
    }
    FitColumns();
    SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_list, nullptr, TRUE);
}

// The property column as wide as its longest name, but no more than
// two fifths of the list (the root's values have long names); the value
// the rest.
void PropertiesPane::FitColumns() {
    RECT client{};
    GetClientRect(m_list, &client);
    ListView_SetColumnWidth(m_list, 0, LVSCW_AUTOSIZE_USEHEADER);
    const int first = std::min(ListView_GetColumnWidth(m_list, 0), static_cast<int>(client.right * 2 / 5));
    ListView_SetColumnWidth(m_list, 0, first);
    ListView_SetColumnWidth(m_list, 1, std::max(client.right - first, 60L));
}

}  // namespace geo2d::desktop
