// What the desktop does with several selected objects, in plain types: the
// menu items that act on each of them (show, hide, delete) and the words of
// such a command (its label in the history and the status bar, the one
// question before a deletion of several), so that they are worded in one
// place. Texts are UTF-8 unless said otherwise; the captions are the
// library's (CP936).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

// What one menu item does to every selected object that has it.
enum class GroupAction { None, Show, Hide, Delete };

// The action a menu item stands for with several objects selected; None for
// an item that acts on its own object alone (rename, add, ...) and for the
// root's items, which stand for the whole tree.
GroupAction ActionOf(const std::string& caption);
// The items that stand for the action, the first an object offers taken.
const std::vector<std::string>& ItemsOf(GroupAction action);

// "Deleted 3 objects", "Hid 1 object": the command's label and status line, in
// plain words as the status lines of single commands are (ASCII, so the
// same bytes in CP936).
std::string GroupLabel(GroupAction action, std::size_t count);
// The status line when the person answers No to that question: "Kept the 3
// objects selected".
std::string GroupKeptStatus(std::size_t count);
// The question asked once before deleting count objects, with what goes
// with them of the objects not shown (none: not mentioned).
std::string GroupDeletionQuestion(std::size_t count, const std::vector<UnshownObjects>& unshown);

}  // namespace geo2d::desktop
