// The properties pane on the right below the visible elements: a title and
// a read-only report-view list of the selected object's properties (its
// type and module, its node's path, URL, alias and values), one a row,
// "Property" and "Value" its columns, which assistive tools read as any
// list view's rows.
//
// Its two controls are children of the main window, destroyed with it; the
// pane keeps a copy of the rows it shows. Every call comes on the user-interface thread.
#pragma once

#include <windows.h>

#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

class PropertiesPane final {
public:
    PropertiesPane(HWND parent, int titleId, int listId);
    PropertiesPane(const PropertiesPane&) = delete;
    PropertiesPane& operator=(const PropertiesPane&) = delete;

    HWND List() const { return m_list; }
    HWND Title() const { return m_title; }
    // Shows these rows (CP936) in place of the last.
    void Show(const std::vector<Property>& rows);
    // Fits the columns to the list's width, once the parent has placed its
    // title and list (in one batch of moves with its other panes).
    void FitColumns();

private:

    HWND m_title = nullptr;
    HWND m_list = nullptr;
    std::vector<Property> m_shown;  // what the list holds
    bool m_filled = false;
};

}  // namespace geo2d::desktop
