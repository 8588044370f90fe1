// An object's popup menu (see ObjectMenu.h).
#include "ObjectMenu.h"

#include "WindowText.h"

namespace geo2d::desktop {

// Builds a popup menu from entries and turns the command id the person chose back into a caption.
// Append goes through submenus recursively and numbers commands in one sequence across all of
// them, so ids stay in step with m_captions. Track shows the menu and has CaptionOf look up the
// result.
ObjectMenu::ObjectMenu(const std::vector<MenuEntry>& entries) : m_menu(CreatePopupMenu()) { Append(m_menu, entries); }

// DestroyMenu also destroys attached submenus, so their handles need no record.
ObjectMenu::~ObjectMenu() { DestroyMenu(m_menu); }

std::wstring ObjectMenu::ItemText(const std::string& caption) {
    std::wstring text;
    for (wchar_t character : FromLibraryText(caption)) {
        if (character == L'&') text += L'&';
        text += character;
    }
    return text;
}

void ObjectMenu::Append(HMENU menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case MenuEntry::Kind::Submenu: {
            HMENU submenu = CreatePopupMenu();
            Append(submenu, entry.items);
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), ItemText(entry.caption).c_str());
            break;
        }
        case MenuEntry::Kind::Command:
            // Pushed first, so that the new size is the id: the first command gets 1, leaving 0
            // for TrackPopupMenuEx to report that nothing was chosen.
            m_captions.push_back(entry.caption);
            AppendMenuW(menu, MF_STRING | (entry.enabled ? 0 : MF_GRAYED), m_captions.size(),
                        ItemText(entry.caption).c_str());
            break;
        }
    }
}

const std::string* ObjectMenu::CaptionOf(UINT id) const {
    return id >= 1 && id <= m_captions.size() ? &m_captions[id - 1] : nullptr;
}

const std::string* ObjectMenu::Track(HWND owner, POINT at) {
    // The owner in front, so that a click elsewhere or Esc dismisses the menu.
    SetForegroundWindow(owner);
    UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(m_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, owner, nullptr));
    return CaptionOf(chosen);
}

}  // namespace geo2d::desktop
