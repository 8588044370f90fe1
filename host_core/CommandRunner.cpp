// Picks, undo and redo run as commands of the workspace; see CommandRunner.h.
#include "CommandRunner.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "HostBoundary.h"
#include "TreeFacts.h"

namespace geo2d::host {
namespace {

// Notes what one command does to the tree while it runs, told by the
// workspace as it happens; it registers for its own life only.
class ChangeRecorder : public VESK::TreeObserver {
public:
    ChangeRecorder(VESK::Workspace* workspace, CommandChanges& changes) : m_pWorkspace(workspace), m_changes(changes) {
        if (m_pWorkspace) m_pWorkspace->addTreeObserver(this);
    }
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;
    ~ChangeRecorder() override {
        if (m_pWorkspace) m_pWorkspace->removeTreeObserver(this);
    }

    void onChildCreated(VESK::Container*, VESK::Container* child) override { Added(child); }
    void onElementAttached(VESK::Container*, VESK::Element* element) override { Added(element); }
    // The host announces every container and element of a removed subtree,
    // top down, each once.
    void onChildRemoving(VESK::Container*, VESK::Container* child) override { Removed(child); }
    void onElementDetaching(VESK::Container*, VESK::Element* element) override { Removed(element); }
    void onDisplayNameChanged(VESK::PluginBase* object) override { Changed(object); }
    void onVisibilityChanged(VESK::PluginBase* object) override {
        ++m_changes.visibilityChanges;
        Changed(object);
    }
    void Changed(VESK::PluginBase* object) {
        if (m_added.count(object) || !m_changed.insert(object).second) return;
        m_changes.changed.push_back(object);
    }
    // By address only: the object may be gone.
    bool WasRemoved(const VESK::PluginBase* object) const { return m_removed.count(object) > 0; }

private:
    void Added(VESK::PluginBase* object) {
        m_removed.erase(object);
        m_added.insert(object);
        m_changes.added.push_back(object);
    }
    // An object added or changed earlier in the command leaves those lists:
    // its address may come back as another object's.
    void Removed(VESK::PluginBase* object) {
        if (m_added.erase(object)) {
            Erase(m_changes.added, object);
            ++m_changes.addedAndRemoved;
        }
        if (m_changed.erase(object)) Erase(m_changes.changed, object);
        m_removed.insert(object);
        m_changes.removed.push_back(object);
    }
    static void Erase(std::vector<VESK::PluginBase*>& list, VESK::PluginBase* object) {
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    }

    VESK::Workspace* m_pWorkspace;
    CommandChanges& m_changes;
    std::unordered_set<VESK::PluginBase*> m_added;
    std::unordered_set<VESK::PluginBase*> m_changed;
    std::unordered_set<const VESK::PluginBase*> m_removed;
};

// A picked object still there whose alias the command changed is changed
// too, though the workspace does not announce aliases (they live in nodes).
void NoteAliasChanges(const std::vector<ObjectPick>& picks, const std::vector<std::string>& aliasesBefore,
                      ChangeRecorder& recorder, CommandChanges& changes) {
    for (size_t i = 0; i < picks.size(); ++i) {
        if (recorder.WasRemoved(picks[i].object) || AliasOf(picks[i].object) == aliasesBefore[i]) continue;
        changes.aliasChanged = true;
        recorder.Changed(picks[i].object);
    }
}

}  // namespace

bool CommandChanges::WasRemoved(const VESK::PluginBase* object) const {
    return std::find(removed.begin(), removed.end(), object) != removed.end();
}

std::string CommandRunner::ModuleOf(VESK::PluginBase* object) const {
    std::string module = m_host.Modules().ModuleOfType(object->getGUID());
    return module.empty() ? std::string(u8"none loaded") : InMessage(m_host.Options().systemText, module);
}

std::string CommandRunner::FailurePrefix(VESK::PluginBase* object, const std::string& caption) const {
    return u8"\"" + caption + u8"\" on " + ShortLabel(object, m_host.Index()) + u8" [" + TypeNameOf(object) + " " + object->getGUID() + u8", module " +
           ModuleOf(object) + u8"] failed: ";
}

CommandResult CommandRunner::Pick(VESK::PluginBase* object, const std::string& caption, const Hooks& hooks) {
    return PickEach({ObjectPick{object, caption}}, 0, hooks);
}

CommandResult CommandRunner::PickEach(const std::vector<ObjectPick>& given, int deletionAnswer, const Hooks& hooks) {
    const std::vector<ObjectPick> picks = LeftAfterDeletions(given);
    // What failed is named from what is known before the call: the object
    // may be gone when an exception comes back.
    std::vector<std::string> prefixes;
    prefixes.reserve(picks.size());
    for (const ObjectPick& pick : picks) prefixes.push_back(FailurePrefix(pick.object, pick.caption));
    CommandResult result;
    size_t at = 0;
    m_host.BeginCommand();
    m_undo.BeginCommand();
    try {
        std::unique_ptr<DeletionQuestionAnswerer> answering;
        if (deletionAnswer) answering = std::make_unique<DeletionQuestionAnswerer>(deletionAnswer);
        RunPicks(picks, hooks, result, &at);
    } catch (...) {
        m_undo.CancelCommand();
        result.kind = CommandResult::Kind::Failed;
        result.exception = DescribeCurrentException();
        const Recovery recovery = Recover(false);
        result.outcome = recovery.outcome;
        result.treeRebuilt = recovery.treeRebuilt;
        // After the last onExecute, the last pick is named.
        const std::string named = prefixes.empty() ? std::string() : prefixes[std::min(at, prefixes.size() - 1)];
        result.message = named + result.exception + u8" came out of its onExecute" + result.outcome;
    }
    return result;
}

// *at: the pick running, for the failure's report.
void CommandRunner::RunPicks(const std::vector<ObjectPick>& picks, const Hooks& hooks, CommandResult& result,
                             size_t* at) {
    std::vector<std::string> aliasesBefore;
    for (const ObjectPick& pick : picks) aliasesBefore.push_back(AliasOf(pick.object));
    {
        ChangeRecorder recorder(VESK::Workspace::getSingletonPtr(), result.changes);
        // An object may destroy itself in here (delete commands): nothing of
        // it is touched afterwards unless the changes show it is still there.
        for (*at = 0; *at < picks.size(); ++*at)
            if (!recorder.WasRemoved(picks[*at].object)) picks[*at].object->onExecute(picks[*at].caption, 0, 0);
        if (hooks.stopped && hooks.stopped()) {
            m_undo.CancelCommand();
            m_host.AbandonCommand();
            result.kind = CommandResult::Kind::Stopped;
            return;
        }
        NoteAliasChanges(picks, aliasesBefore, recorder, result.changes);
    }
    std::string error;
    // Kept for undo in the same batch, or the command is not kept at all.
    if (!m_undo.RecordCommand(hooks.label ? hooks.label(result.changes) : picks.empty() ? std::string() : picks[0].caption,
                              &error)) {
        m_host.AbandonCommand();
        result.kind = CommandResult::Kind::NotSaved;
        result.message = error;
        return;
    }
    if (!m_host.EndCommand(&error)) {
        result.kind = CommandResult::Kind::NotSaved;
        result.message = error;
        return;
    }
    Finish(result);
}

void CommandRunner::Finish(CommandResult& result) {
    result.removedHidden = m_host.TakeRemovedHidden();
    result.unbound = m_host.Recorder().TakeUnbound();
}

CommandResult CommandRunner::Undo(int count) { return Move(count, true); }

CommandResult CommandRunner::Redo(int count) { return Move(count, false); }

CommandResult CommandRunner::Move(int count, bool undo) {
    assert(count >= 1);
    CommandResult result;
    UndoOutcome outcome;
    try {
        ChangeRecorder recorder(VESK::Workspace::getSingletonPtr(), result.changes);
        outcome = undo ? m_undo.Undo(count) : m_undo.Redo(count);
    } catch (...) {
        // Building the tree again calls the modules' factories.
        result.kind = CommandResult::Kind::Failed;
        result.exception = DescribeCurrentException();
        const Recovery recovery = Recover(m_undo.Committed());
        result.outcome = recovery.outcome;
        result.treeRebuilt = recovery.treeRebuilt;
        result.message = std::string(undo ? u8"undo" : u8"redo") + u8" failed: " + result.exception +
                         u8" came out of the library or a module" + result.outcome;
        return result;
    }
    result.steps = std::move(outcome.steps);
    result.warnings = std::move(outcome.warnings);
    result.message = std::move(outcome.message);
    if (outcome.kind == UndoOutcome::Kind::Refused) result.kind = CommandResult::Kind::Refused;
    if (outcome.kind == UndoOutcome::Kind::NotSaved) result.kind = CommandResult::Kind::NotSaved;
    return result;
}

// After an exception: the command's batch is dropped where the store can,
// and the tree is built again from the store, whatever state the exception
// left the objects in.
Recovery CommandRunner::Recover(bool kept) {
    Recovery recovery;
    const bool restored = !m_host.InCommand() || m_host.AbandonCommand();
    std::string reload;
    recovery.treeRebuilt = m_host.ReloadTree(&reload);
    recovery.outcome = kept       ? u8"; the command itself was done and saved before its report failed"
                       : restored ? u8"; the workspace is as it was before the command"
                                  : u8"; the in-memory workspace keeps what the command changed before it failed";
    if (!recovery.treeRebuilt) recovery.outcome += u8"; the tree could not be rebuilt: " + reload;
    return recovery;
}

void CommandRunner::NotingChanges(CommandChanges& changes, const std::function<void()>& work) {
    ChangeRecorder recorder(VESK::Workspace::getSingletonPtr(), changes);
    work();
}

}  // namespace geo2d::host
