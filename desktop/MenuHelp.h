// What the main window's menu items do, in English, for the status bar
// while the person highlights one: the menu bar's own items here, the
// library's object menu items from CommandWords (their captions stay the
// library's Chinese texts). UI thread.
#pragma once

#include <windows.h>

#include <string>

namespace geo2d::desktop {

// The help of a menu bar command id (MainCommand), "" for none.
std::wstring MenuBarHelp(UINT id);
// The help of the menu bar's menu at position (File, Edit, View, Help).
std::wstring MenuBarMenuHelp(UINT position);
// The help of an object menu item's caption (CP936); "" when unknown.
std::wstring ObjectMenuHelp(const std::string& caption);

}  // namespace geo2d::desktop
