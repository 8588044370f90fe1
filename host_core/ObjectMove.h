// ObjectMover: moving an object of the tree, with everything below it,
// under another layer (or the root) or to another place among its siblings,
// as one command of the workspace, the way every host moves one.
//
// The checks come first (MoveRules.h); a refusal changes nothing. Then one
// store batch: the object's node moved (NodeStoreBackend::MoveNode: under a
// taken name it becomes "name#2"...), the moved branch read back and checked
// as opening checks a workspace (so that a move costs what the moved part
// holds, whatever the size of the workspace), the change recorded for undo,
// the batch committed; then the
// tree follows the store as after an undo (TreeFollower.h): an object that
// changed parent is built again with its subtree through its modules'
// factories under the new parent, keeping its short id, so that its paths
// and URLs are those of its new place; one that only changed place among
// its siblings is put there. Undo takes a move back like any command, from
// the change it recorded.
//
// Positions count the new parent's objects of the moved kind, without the
// moved object: layers among layers, elements among elements, from 0; a
// position past the last (or negative) puts it last.
//
// The mover is a boundary like CommandRunner: an exception out of a module's
// factory is caught, the batch dropped where the store can and the tree
// rebuilt from the store. Ownership: it borrows the host, the undo history
// and the runner, which must outlive it. Every call comes on the host's one
// thread; texts are CP936.
#pragma once

#include <string>

#include "CommandRunner.h"
#include "UndoHistory.h"
#include "WorkspaceHost.h"

namespace geo2d::host {

class ObjectMover {
public:
    ObjectMover(WorkspaceHost& host, UndoHistory& undo, CommandRunner& runner)
        : m_host(host), m_undo(undo), m_runner(runner) {}
    ObjectMover(const ObjectMover&) = delete;
    ObjectMover& operator=(const ObjectMover&) = delete;

    // Moves object under newParent at position (see above). Done (changes
    // tell what the tree went through; the moved object keeps its short id),
    // Refused with the reason and nothing changed, NotSaved, or Failed as a
    // pick fails. The objects are borrowed; both may be gone afterwards.
    CommandResult Move(VESK::PluginBase* object, VESK::PluginBase* newParent, long position);

private:
    void Run(VESK::PluginBase* object, VESK::Container* newParent, long position, CommandResult& result);
    // Fails the command inside its batch; false when the store could not
    // drop the batch (in memory), which then keeps what was changed.
    bool Drop(CommandResult& result, CommandResult::Kind kind, const std::string& message);
    // The moved branch failed its check: nothing kept where the store can.
    void Unsound(CommandResult& result, const std::string& why);
    // What the history calls the move (CP936).
    std::string Label(VESK::PluginBase* object, VESK::Container* newParent, long position) const;

    WorkspaceHost& m_host;
    UndoHistory& m_undo;
    CommandRunner& m_runner;
    bool m_bCommitted = false;
};

}  // namespace geo2d::host
