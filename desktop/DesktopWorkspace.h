// What the desktop host's windows need of a workspace, in plain types: the
// window side is compiled against the real Windows headers, which cannot
// share a translation unit with the framework's own declarations of the
// Win32 subset, so objects cross as opaque handles and texts as bytes.
//
// The windows keep handles only as keys of their items and ask about an
// object only while it lives: after each command the workspace tells them
// which objects it added, removed and changed (TreeChanges), and a removed
// object's handle serves only to find its item. Every call comes on the
// user-interface thread, between commands. Texts are CP936, the library's and the host core's alike; the
// windows convert them once (WindowText.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ModuleReport.h"

namespace geo2d::desktop {

// An object of the tree (a VESK::PluginBase*, never dereferenced by the
// windows); null is no object.
using ObjectHandle = const void*;

class DesktopWorkspace;
class TextFilter;
// The default of DesktopWorkspace::Matching (TextFilter.h).
std::vector<ObjectHandle> WalkMatching(DesktopWorkspace& workspace, const TextFilter& filter);

// What a tree item shows of an object.
struct ObjectFacts {
    std::string displayName;
    std::string alias;  // the alias its node keeps; "" when it has none
    bool hidden = false;  // its own state, as the store keeps it: the check box
    bool isContainer = false;
    std::size_t rows = 0;  // child containers and elements below it
    // A layer above it is hidden, so a person does not see it whatever its
    // own state: drawn greyed.
    bool hiddenAbove = false;
    std::string typeName;  // its factory's; "" when no factory is known
};

// One line of what the properties pane shows of an object: what it is and
// its text (CP936).
struct Property {
    std::string name;
    std::string value;
};

// One item of an object's menu, as its registerFunctions published it.
struct MenuEntry {
    enum class Kind { Command, Separator, Submenu };
    Kind kind = Kind::Command;
    std::string caption;
    std::vector<MenuEntry> items;  // a submenu's own
    // False: shown greyed, not to be chosen (an item of one object alone
    // while several are selected).
    bool enabled = true;
};

// One menu item of one object, as a command of several objects runs it.
struct ObjectPick {
    ObjectHandle object = nullptr;
    std::string caption;  // CP936, one of the object's menu items
};

// What a command did to the tree, for the windows to update only the items
// it touched.
struct TreeChanges {
    // Objects added and still there, in the order they came (a subtree top
    // down).
    std::vector<ObjectHandle> added;
    // Every object of each removed subtree, top down: gone, never to be
    // asked about.
    std::vector<ObjectHandle> removed;
    // Objects still there, not added, whose display name, own visibility or
    // alias changed (the objects below a layer that was hidden or shown are
    // not named: their own states stay).
    std::vector<ObjectHandle> changed;
};

// Objects the workspace keeps but does not show, of one type (no loaded
// module provides it): each such object counted with everything below it.
struct UnshownObjects {
    std::string guid;
    // The file name of the module that provided the type when its objects
    // were made (UTF-8); "" when the workspace does not know it.
    std::string module;
    std::size_t objects = 0;
};

// What a command did.
struct CommandOutcome {
    // False when the command failed (an exception out of the library, the
    // store refused); the workspace is then as it was before the command.
    bool succeeded = true;
    // One line saying what happened, for the status bar.
    std::string summary;
    // True when the host built its tree afresh (after a failed command): the
    // objects the windows knew are gone, and changes says nothing.
    bool treeRebuilt = false;
    TreeChanges changes;
};

class DesktopWorkspace {
public:
    virtual ~DesktopWorkspace() = default;

    // The root; the same handle until the tree is rebuilt.
    virtual ObjectHandle Root() const = 0;
    // Precondition for the next five: object is in the tree.
    virtual ObjectFacts Facts(ObjectHandle object) const = 0;
    // Null for the root.
    virtual ObjectHandle Parent(ObjectHandle object) const = 0;
    // The row just before it among its parent's rows; null when it is first.
    virtual ObjectHandle RowBefore(ObjectHandle object) const = 0;
    // Child containers first, then elements, each in their own order.
    virtual std::vector<ObjectHandle> Rows(ObjectHandle object) const = 0;
    // The object's menu as it publishes it now (emptied, registerFunctions).
    virtual std::vector<MenuEntry> Menu(ObjectHandle object) = 0;
    // Carries out the menu item `caption` of object as one command: its
    // dialogs and message boxes open as the library opens them.
    virtual CommandOutcome Run(ObjectHandle object, const std::string& caption) = 0;
    // Carries out the picks in turn as one command and one undo step, kept
    // under label (CP936); a pick of an object that goes with another
    // pick's deletion is left out. deletionConfirmed: the person said Yes
    // to deleting them all, and the library's own question before each
    // deletion is answered Yes for them; false: each asks as it comes.
    // Unlike Run, it asks nothing about the objects not shown below them:
    // the caller has told the person of those (UnshownBelow).
    virtual CommandOutcome RunEach(const std::vector<ObjectPick>& picks, const std::string& label,
                                   bool deletionConfirmed) = 0;
    // The names of the visible elements, as the library's query answers.
    virtual std::vector<std::string> VisibleElements() = 0;

    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual CommandOutcome Undo() = 0;
    virtual CommandOutcome Redo() = 0;

    // Why object may not be moved under newParent (CP936), "" when it may:
    // the checks Move makes first, for a window that shows them while the
    // person is still choosing where to put it. Both must be in the tree.
    virtual std::string MoveRefusal(ObjectHandle object, ObjectHandle newParent) const {
        return object && newParent ? "this workspace cannot move objects" : "there is no such object";
    }
    // Moves object, with everything below it, under newParent at position
    // among newParent's rows of its own kind (layers among layers, elements
    // among elements, object itself left out; past the last, or negative:
    // last), as one command; newParent its own parent reorders it. A refusal
    // is an outcome that did not succeed, its summary saying why, with
    // nothing changed. *moved (when given) receives the object at its new
    // place (it may be another handle than object), null when nothing moved.
    virtual CommandOutcome Move(ObjectHandle object, ObjectHandle newParent, long position, ObjectHandle* moved) {
        if (moved) *moved = nullptr;
        CommandOutcome refused;
        refused.succeeded = false;
        refused.summary = "cannot move: " + MoveRefusal(object, newParent);
        (void)position;
        return refused;
    }

    // The file, or "(in memory)", for the title bar.
    virtual std::string Description() const = 0;

    // Every object the workspace keeps but does not show, by type; empty
    // when it shows everything (as a workspace of no modules at all does).
    virtual std::vector<UnshownObjects> Unshown() const { return {}; }
    // What deleting the objects (each with everything below it) also
    // removes of the objects not shown, by type; empty when nothing.
    virtual std::vector<UnshownObjects> UnshownBelow(const std::vector<ObjectHandle>&) const { return {}; }

    // The objects whose display name, alias or type name the filter
    // matches (TextFilter.h), in no particular order; nothing changes.
    virtual std::vector<ObjectHandle> Matching(const TextFilter& filter) { return WalkMatching(*this, filter); }
    // Readies what Matching reads, before the person types (the filter box
    // took the focus), so that the first filter costs what the others do.
    virtual void PrepareMatching() {}
    // Reads of many objects' facts together (a tree filling thousands of
    // rows) between these two, which the workspace may make cheaper than
    // each on its own (one transaction of its store for all). Each
    // BeginReads is ended by one EndReads (ManyReads); they nest; no command
    // runs in between.
    virtual void BeginReads() {}
    virtual void EndReads() {}
    // What the properties pane shows of the object (in the tree): its type
    // and module, and its node's path, URL, alias and values; none when the
    // workspace does not tell.
    virtual std::vector<Property> Properties(ObjectHandle) { return {}; }
};

// The reads of one scope together (DesktopWorkspace::BeginReads); borrows
// the workspace for its life.
class ManyReads final {
public:
    explicit ManyReads(DesktopWorkspace& workspace) : m_workspace(workspace) { m_workspace.BeginReads(); }
    ManyReads(const ManyReads&) = delete;
    ManyReads& operator=(const ManyReads&) = delete;
    ~ManyReads() { m_workspace.EndReads(); }

private:
    DesktopWorkspace& m_workspace;
};

// How a host opens workspaces for its windows.
class WorkspaceOpener {
public:
    virtual ~WorkspaceOpener() = default;
    // Opens the workspace file at path (UTF-8, as SQLite opens it), made
    // when it does not exist; an empty path: an in-memory workspace. Null
    // with the reason (CP936) in *error when it cannot. The current
    // workspace is closed before. Called on the user-interface thread.
    virtual std::unique_ptr<DesktopWorkspace> Open(const std::string& path, std::string* error) = 0;
    // The modules every workspace it opens is given, and those refused;
    // null when it does not tell. Owned by the opener, unchanged for its life.
    virtual const ModuleReport* Modules() const { return nullptr; }
};

}  // namespace geo2d::desktop
