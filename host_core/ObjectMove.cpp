// Moving an object as one command; see ObjectMove.h.
#include "ObjectMove.h"

#include <vector>

#include "HostBoundary.h"
#include "MoveRules.h"
#include "NodeBinder.h"
#include "TreeFacts.h"
#include "TreeFollower.h"
#include "platform/nodestore/NodeStore.h"

namespace geo2d::host {
namespace {

using nodestore::kNoNode;
using nodestore::kWorkspaceStore;
using nodestore::NodeId;

// Carries out a move as one batch on the workspace store and then brings the object tree into line
// with it. Move refuses or opens the batch and catches exceptions; Run finds the nodes behind the
// objects, moves the node, checks the branch, records the undo step, commits, and only then
// touches the tree. A failure before the commit goes through Drop, which cancels the undo step and
// the batch together. The flag m_bCommitted tells the exception path on which side of the commit
// it stands.
NodeId NodeOf(VESK::PluginBase* object) {
    CPxNode* node = BoundNodeOf(object);
    CString path;
    if (!node || node->GetPxPath(path) <= 0) return kNoNode;
    return nodestore::FindNodeAt(kWorkspaceStore, path.str());
}

// The node the moved object goes before: that of the object of its kind at
// position among newParent's, the moved one left out; none past the last.
NodeId NodeBefore(VESK::PluginBase* object, VESK::Container* newParent, long position) {
    std::vector<VESK::PluginBase*> siblings;
    if (dynamic_cast<VESK::Element*>(object)) {
        for (size_t i = 0; i < newParent->getElementCount(); ++i) siblings.push_back(newParent->getElement(i));
    } else {
        for (size_t i = 0; i < newParent->getChildCount(); ++i) siblings.push_back(newParent->getChild(i));
    }
    long at = 0;
    for (VESK::PluginBase* sibling : siblings) {
        if (sibling == object) continue;
        // With siblings A, B, C and A moved to position 1, A is skipped, B counts as 0 and C as 1,
        // so A goes before C: B, A, C. A negative position matches no sibling and ends in kNoNode,
        // the last place.
        if (at++ == position) return NodeOf(sibling);
    }
    return kNoNode;
}

}  // namespace

CommandResult ObjectMover::Move(VESK::PluginBase* object, VESK::PluginBase* newParent, long position) {
    CommandResult result;
    const std::string refusal = MoveRefusal(object, newParent, m_host.Index());
    if (!refusal.empty()) {
        result.kind = CommandResult::Kind::Refused;
        result.message = u8"cannot move: " + refusal + u8"; nothing was changed";
        return result;
    }
    // Built before the move, because the object may be gone by the time an exception is described.
    const std::string what = u8"moving " + ShortLabel(object, m_host.Index()) + u8" failed: ";
    m_bCommitted = false;
    m_host.BeginCommand();
    m_undo.BeginCommand();
    try {
        CommandRunner::NotingChanges(result.changes, [&] {
            // The cast relies on MoveRefusal having turned away a new parent that is an element.
            Run(object, static_cast<VESK::Container*>(newParent), position, result);
        });
    } catch (...) {
        // After the commit the undo step belongs to a move that is kept, so it must stay; before
        // it, the step goes with the batch.
        if (!m_bCommitted) m_undo.CancelCommand();
        result.kind = CommandResult::Kind::Failed;
        result.exception = DescribeCurrentException();
        const Recovery recovery = m_runner.Recover(m_bCommitted);
        result.outcome = recovery.outcome;
        result.treeRebuilt = recovery.treeRebuilt;
        result.message = what + result.exception + u8" came out of the library or a module" + result.outcome;
    }
    return result;
}

bool ObjectMover::Drop(CommandResult& result, CommandResult::Kind kind, const std::string& message) {
    m_undo.CancelCommand();
    const bool dropped = m_host.AbandonCommand();
    result.kind = kind;
    result.message = message;
    return dropped;
}

std::string ObjectMover::Label(VESK::PluginBase* object, VESK::Container* newParent, long position) const {
    // Positions count from 0 but are shown from 1: position 0 reads "place 1", a negative one
    // "last".
    return u8"move " + ShortLabel(object, m_host.Index()) + u8" to " + ShortLabel(newParent, m_host.Index()) +
           (position < 0 ? std::string(u8", last") : u8", place " + std::to_string(position + 1));
}

void ObjectMover::Run(VESK::PluginBase* object, VESK::Container* newParent, long position, CommandResult& result) {
    // Taken while the object still stands in its old place, so the history names the path it was
    // moved from.
    const std::string label = Label(object, newParent, position);
    nodestore::NodeStoreBackend* store = nodestore::FindStore(kWorkspaceStore);
    const NodeId node = NodeOf(object), parent = NodeOf(newParent);
    const NodeId before = NodeBefore(object, newParent, position);
    if (!store || node == kNoNode || parent == kNoNode)
        return (void)Drop(result, CommandResult::Kind::NotSaved, u8"cannot move: the workspace cannot be read");
    // The facts must be read before MoveNode: together with those read after it, they show
    // MissingType and FollowStore what changed.
    const StoreFacts was = ReadAllFacts(*store, {node});
    std::string name;
    if (!store->MoveNode(node, parent, before, name))
        return (void)Drop(result, CommandResult::Kind::NotSaved, u8"cannot move: " + store->LastError());
    CheckedWorkspace reloaded;
    std::string why = CheckBranch(m_host, *store, node, &reloaded);
    const StoreFacts is = ReadAllFacts(*store, {node});
    if (why.empty()) why = MissingType(*store, was, is);
    if (!why.empty()) return Unsound(result, why);
    // Recorded inside the batch, before EndCommand, so that the move is not committed without its
    // undo step.
    if (!m_undo.RecordCommand(label, &why)) return (void)Drop(result, CommandResult::Kind::NotSaved, why);
    if (!m_host.EndCommand(&why)) {
        result.kind = CommandResult::Kind::NotSaved;
        result.message = why;
        return;
    }
    // Set before FollowStore, which runs the modules' factories: if one throws, Move must treat
    // the move as kept.
    m_bCommitted = true;
    FollowStore(m_host, *store, reloaded, was, is, &result.warnings);
    result.removedHidden = m_host.TakeRemovedHidden();
    result.unbound = m_host.Recorder().TakeUnbound();
}

// A store that cannot drop the batch keeps the move: the tree is built
// again from it rather than left as it was.
void ObjectMover::Unsound(CommandResult& result, const std::string& why) {
    // Drop fills in the refusal first; only when the batch could not be dropped do the lines below
    // replace it with a failure.
    if (Drop(result, CommandResult::Kind::Refused, u8"cannot move: " + why + u8"; nothing was changed")) return;
    std::string reload;
    result.kind = CommandResult::Kind::Failed;
    result.treeRebuilt = m_host.ReloadTree(&reload);
    result.outcome = u8"; the in-memory workspace keeps the move" +
                     (result.treeRebuilt ? std::string() : u8"; the tree could not be rebuilt: " + reload);
    result.message = u8"cannot move: " + why + result.outcome;
}

}  // namespace geo2d::host
