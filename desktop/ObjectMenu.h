// The popup menu of one object, built from the items its registerFunctions
// published: commands with their captions, separators where the library put
// them, submenus for groups. Owns its HMENU. UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

class ObjectMenu {
public:
    explicit ObjectMenu(const std::vector<MenuEntry>& entries);
    ObjectMenu(const ObjectMenu&) = delete;
    ObjectMenu& operator=(const ObjectMenu&) = delete;
    ~ObjectMenu();

    HMENU Handle() const { return m_menu; }
    // Shows the menu at a point in screen coordinates, owned by owner, and
    // waits until the person chose or dismissed it. The caption chosen;
    // null when nothing was. Valid for the menu's life.
    const std::string* Track(HWND owner, POINT at);
    // The caption of a command id of the menu; null for any other id.
    const std::string* CaptionOf(UINT id) const;

    // A caption as a menu item's text: '&' doubled, so that it shows as
    // written rather than as a mnemonic.
    static std::wstring ItemText(const std::string& caption);

private:
    void Append(HMENU menu, const std::vector<MenuEntry>& entries);

    HMENU m_menu;
    std::vector<std::string> m_captions;  // command id i + 1
};

}  // namespace geo2d::desktop
