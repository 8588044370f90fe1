// CommandRunner: a pick in an object's menu, an undo and a redo, each run as
// one command of the workspace, the way every host runs them.
//
// A pick is one store batch around the object's onExecute (its dialogs and
// message boxes included): what it changed is recorded for undo inside that
// batch under the label the front end gives, and the batch is committed
// before the front end hears that the command was done. While it runs, the
// runner notes what it does to the tree (CommandChanges), so that a window
// updates only the items a command touched.
//
// The runner is the host's boundary for what it calls: an exception out of
// the library or a module is caught here, the command's batch is dropped
// where the store can (an SQLite workspace) and the tree is built again from
// the store, so the workspace is as it was before the command; the result
// names the operation, the object, its type and GUID, the module and the
// exception.
//
// States: idle, or running a command (inside Pick, Undo or Redo, which do not
// nest). Ownership: the runner borrows the host and its undo history, which
// must outlive it. Every call comes on the host's one thread.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "SeveralPicks.h"
#include "UndoHistory.h"
#include "WorkspaceHost.h"

namespace geo2d::host {

// What one command did to the tree, as the workspace told it. After a
// failed command the tree was built again from the store: every object is
// new then, whatever the changes say.
struct CommandChanges {
    // Objects added and still there, in the order they came.
    std::vector<VESK::PluginBase*> added;
    // Every container and element of each removed subtree, top down. They
    // are gone: the addresses serve as keys of what a front end showed for
    // them and are never to be dereferenced.
    std::vector<const VESK::PluginBase*> removed;
    // How many of those the command had added itself (an undo of several
    // commands may bring objects back and take them away again).
    size_t addedAndRemoved = 0;
    // Objects still there, not added by the command, whose display name,
    // visibility or alias changed; each once, in the order first changed.
    std::vector<VESK::PluginBase*> changed;
    // Visibility changes the workspace announced (an object may count twice).
    size_t visibilityChanges = 0;
    // A picked object is still there and its alias changed.
    bool aliasChanged = false;

    bool WasRemoved(const VESK::PluginBase* object) const;
    bool Empty() const { return added.empty() && removed.empty() && changed.empty(); }
};

struct CommandResult {
    enum class Kind {
        Done,      // committed (a pick that changed nothing is done too)
        Stopped,   // the front end stopped it (Hooks::stopped): nothing kept
        Refused,   // an undo or redo refused with its reason: nothing changed
        NotSaved,  // the store could not keep it
        Failed,    // an exception came back: see exception and outcome
    };
    Kind kind = Kind::Done;
    CommandChanges changes;
    // Undo and redo: what was taken back or brought back, in that order.
    std::vector<nodestore::HistoryRow> steps;
    // Objects that could not be built again (undo, redo); CP936.
    std::vector<std::string> warnings;
    // Objects not shown (types no loaded module provides) that left the
    // store with the command, everything below them counted.
    size_t removedHidden = 0;
    // Display names of objects the command added that have no node and are
    // not kept in the workspace (CP936).
    std::vector<std::string> unbound;
    // Refused, NotSaved: why. Failed: the whole report, naming the operation,
    // object, type, GUID, module and exception, then the outcome. CP936.
    std::string message;
    // Failed: the exception, as DescribeCurrentException says it (CP936).
    std::string exception;
    // Failed: what became of the workspace ("; the workspace is as it was
    // before the command" ...), CP936.
    std::string outcome;
    // Failed: false when the tree could not be rebuilt either; the host then
    // holds no tree and the front end should close it.
    bool treeRebuilt = true;
};

// What became of the workspace after an exception at a front end's boundary.
struct Recovery {
    std::string outcome;  // CP936, as CommandResult::outcome
    bool treeRebuilt = true;
};

class CommandRunner {
public:
    struct Hooks {
        // Asked once onExecute has returned: true when the front end stopped
        // the command meanwhile (a script that ended inside a dialog); the
        // batch is then dropped and nothing is kept in the store, while the
        // tree keeps what the command made until ReloadTree, so a front end
        // stops a command only as it ends. May be empty.
        std::function<bool()> stopped;
        // The label the command is kept under in the history (CP936), given
        // what it changed. Empty: the caption.
        std::function<std::string(const CommandChanges&)> label;
    };

    CommandRunner(WorkspaceHost& host, UndoHistory& undo) : m_host(host), m_undo(undo) {}
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Runs the menu command `caption` (CP936, one of MenuCommands(object))
    // on object, which must be alive and in the tree; it may be gone after.
    CommandResult Pick(VESK::PluginBase* object, const std::string& caption, const Hooks& hooks);
    // Runs the picks in turn as one command: one batch, one entry of the
    // history under hooks.label, one result for them all. Each pick's object
    // must be alive and in the tree when the call begins; picks that would
    // reach an object gone with an earlier deletion are left out
    // (LeftAfterDeletions). deletionAnswer: IDYES or IDNO answers the
    // library's deletion question of each pick without showing it (the
    // person answered once for all, DeletionQuestionAnswerer); 0 leaves it
    // to be asked each time. A failure names the pick it came out of.
    CommandResult PickEach(const std::vector<ObjectPick>& picks, int deletionAnswer, const Hooks& hooks);
    // Takes back the last count commands (count >= 1), or brings back the
    // first count undone ones; changes tells what the tree went through.
    CommandResult Undo(int count);
    CommandResult Redo(int count);

    // For a front end whose own boundary caught an exception (while it drew
    // or reported a command, say): drops the open batch where the store can
    // and rebuilds the tree. kept: the command was committed before.
    Recovery Recover(bool kept);

    // "\"caption\" on #3 /Roads [矢量图层 {GUID}, module libx.so] failed: ",
    // the start of a failed pick's report (CP936).
    std::string FailurePrefix(VESK::PluginBase* object, const std::string& caption) const;
    // The module that brings the object's type, or "none loaded".
    std::string ModuleOf(VESK::PluginBase* object) const;

    // For a command of the host's own (a move, ObjectMove.h): runs work with
    // what it does to the tree noted in changes, as a pick's is.
    static void NotingChanges(CommandChanges& changes, const std::function<void()>& work);

private:
    void RunPicks(const std::vector<ObjectPick>& picks, const Hooks& hooks, CommandResult& result, size_t* at);
    CommandResult Move(int count, bool undo);
    void Finish(CommandResult& result);

    WorkspaceHost& m_host;
    UndoHistory& m_undo;
};

}  // namespace geo2d::host
