// What the library's menu items do, in English, in one table: the help the
// status bar shows while an item is highlighted, and the plain words of a
// status line once its command has run ("Added layer Roads"). The menus'
// captions stay the library's own; only the words around them are ours.
//
// Plain types, so that both halves of the desktop host include it: the
// windows (menu help) and the workspace (status lines). Captions and names
// are CP936, as the library and the host core hold them; the results are
// CP936 too (English words around the names).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace geo2d::desktop {

// What a menu item caption does, as one English sentence for the status
// bar; "" for a caption the table does not know.
std::string CommandHelp(const std::string& caption);

// An object as a status line names it.
struct NamedObject {
    enum class Kind { Root, Layer, Element };
    Kind kind = Kind::Layer;
    std::string name;  // its display name, or "name (alias)"
};

// What one pick did, for its status line.
struct PickFacts {
    std::string caption;
    NamedObject subject;  // the picked object, as it was before the pick
    std::vector<NamedObject> added;
    std::size_t removed = 0;          // objects removed with everything below
    std::size_t changed = 0;          // objects whose name, state or alias changed
    std::size_t removedUnshown = 0;   // objects not shown that went with them
    std::string aliasNow;             // the picked object's alias, when it changed
};

// "Added layer Roads", "Hid element p1", "Deleted layer Roads and 3
// objects below it".
std::string PickStatus(const PickFacts& facts);
// "Moved element p1 into layer Local"; "Moved element p2 within layer Roads"
// for a move among the siblings it had.
std::string MoveStatus(const NamedObject& moved, const NamedObject& into, bool sameParent);
// A deletion the person declined for the objects not shown below subject.
std::string KeptUnshownStatus(const std::string& caption, const NamedObject& subject);
// "Undid: Added layer Roads" (undo true) or "Redid: ..." for the labels of
// the commands taken back or brought back, in that order. A label in the
// older form ("caption on #3 /Roads; removed 1") loses its counts, which
// told what the command did, not what its undo did.
std::string HistoryStatus(bool undo, const std::vector<std::string>& labels);

}  // namespace geo2d::desktop
