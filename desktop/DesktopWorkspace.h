// What the desktop host's windows need of a workspace, in plain types: the
// window side is compiled against the real Windows headers, which cannot
// share a translation unit with the framework's own declarations of the
// Win32 subset, so objects cross as opaque handles and texts as bytes.
//
// The windows borrow a handle only while the object lives: the workspace
// tells its TreeChangeListener of every object before it goes, so no window
// keeps a handle past its object. Every call comes on the user-interface
// thread. Texts are CP936, the library's and the host core's alike; the
// windows convert them once (WindowText.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace geo2d::desktop {

// An object of the tree (a VESK::PluginBase*, never dereferenced by the
// windows); null is no object.
using ObjectHandle = const void*;

// What a tree item shows of an object.
struct ObjectFacts {
    std::string displayName;
    std::string alias;  // the alias its node keeps; "" when it has none
    bool hidden = false;
    bool isContainer = false;
    std::size_t rows = 0;  // child containers and elements below it
};

// One item of an object's menu, as its registerFunctions published it.
struct MenuEntry {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    std::string caption;
    std::vector<MenuEntry> items;  // a submenu's own
};

// What a command did, for the status bar.
struct CommandOutcome {
    // False when the command failed (an exception out of the library, the
    // store refused); the workspace is then as it was before the command.
    bool succeeded = true;
    // One line saying what happened.
    std::string summary;
    // True when the host built its tree afresh (after a failed command): the
    // objects the windows knew are gone, announced or not.
    bool treeRebuilt = false;
};

// Told of every change of the tree while it happens, inside a command.
class TreeChangeListener {
public:
    // child now sits in parent's rows (child containers first, then
    // elements, each in their own order) right after `previous`, or first
    // when previous is null.
    virtual void Added(ObjectHandle parent, ObjectHandle child, ObjectHandle previous) = 0;
    // object is about to leave the tree (and perhaps to be destroyed); it
    // and everything below it must be forgotten now.
    virtual void Removing(ObjectHandle parent, ObjectHandle object) = 0;
    // The object's display name or visibility changed.
    virtual void Changed(ObjectHandle object) = 0;

protected:
    ~TreeChangeListener() = default;
};

class DesktopWorkspace {
public:
    virtual ~DesktopWorkspace() = default;

    // The root; the same handle until the tree is rebuilt.
    virtual ObjectHandle Root() const = 0;
    // Precondition for the next four: object is in the tree.
    virtual ObjectFacts Facts(ObjectHandle object) const = 0;
    // Null for the root.
    virtual ObjectHandle Parent(ObjectHandle object) const = 0;
    // Child containers first, then elements, each in their own order.
    virtual std::vector<ObjectHandle> Rows(ObjectHandle object) const = 0;
    // The object's menu as it publishes it now (emptied, registerFunctions).
    virtual std::vector<MenuEntry> Menu(ObjectHandle object) = 0;
    // Carries out the menu item `caption` of object as one command: its
    // dialogs and message boxes open as the library opens them.
    virtual CommandOutcome Run(ObjectHandle object, const std::string& caption) = 0;
    // The names of the visible elements, as the library's query answers.
    virtual std::vector<std::string> VisibleElements() = 0;

    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual CommandOutcome Undo() = 0;
    virtual CommandOutcome Redo() = 0;

    // Borrowed; null: none. Told of the changes of every later command.
    virtual void SetListener(TreeChangeListener* listener) = 0;
    // The file, or "(in memory)", for the title bar.
    virtual std::string Description() const = 0;
};

}  // namespace geo2d::desktop
