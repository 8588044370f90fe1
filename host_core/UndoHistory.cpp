// Undo and redo of the host's commands, and the tree following the store
// afterwards; see UndoHistory.h.
#include "UndoHistory.h"

#include <cassert>
#include <map>
#include <set>

#include "RecordedSteps.h"
#include "TreeFollower.h"
#include "WorkspaceRecord.h"
#include "WorkspaceStore.h"
#include "platform/nodestore/NodeStore.h"

namespace geo2d::host {
namespace {

using nodestore::HistoryRow;
using nodestore::kNoNode;
using nodestore::kWorkspaceStore;
using nodestore::NodeId;
using nodestore::NodeStoreBackend;
using nodestore::SqliteChangeLog;

const char* const kNoHistory = u8"an in-memory workspace keeps no history of its commands (undo needs a workspace file)";

}  // namespace

// What a move found inside its batch, for the tree once it is committed.
struct UndoHistory::AppliedSteps {
    StoreFacts before, after;
    CheckedWorkspace reloaded;
    // The changes applied, and the workspace then failed its check.
    bool unsound = false;
};

namespace {

UndoOutcome Refused(const std::string& message) {
    UndoOutcome outcome;
    outcome.kind = UndoOutcome::Kind::Refused;
    outcome.message = message;
    return outcome;
}

// The rows a move takes, in the order it takes them: backwards from the
// cursor for undo, forwards from it for redo.
std::vector<HistoryRow> Candidates(const std::vector<HistoryRow>& rows, bool undo) {
    std::vector<HistoryRow> steps;
    if (undo) {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (!it->undone) steps.push_back(*it);
    } else {
        for (const HistoryRow& row : rows)
            if (row.undone) steps.push_back(row);
    }
    return steps;
}

std::string Commands(size_t count) { return std::to_string(count) + (count == 1 ? u8" command" : u8" commands"); }

std::string Describe(const HistoryRow& row) { return std::to_string(row.number) + " (" + row.label + ")"; }

}  // namespace

UndoHistory::UndoHistory(WorkspaceHost& host, const nodestore::HistoryBounds& bounds) : m_host(host), m_bounds(bounds) {}

UndoHistory::~UndoHistory() = default;

void UndoHistory::BeginCommand() {
    assert(!m_bRecording);
    m_bRecording = true;
    m_strCaptureError.clear();
    m_capture = SqliteChangeLog::ForStore(kWorkspaceStore);
    if (m_capture && !m_capture->StartCapture()) {
        m_strCaptureError = m_capture->LastError();
        m_capture.reset();
    }
}

bool UndoHistory::RecordCommand(const std::string& label, std::string* error) {
    assert(m_bRecording);
    m_bRecording = false;
    std::unique_ptr<SqliteChangeLog> log = std::move(m_capture);
    std::string changes;
    bool ok = m_strCaptureError.empty();
    if (ok && log) {
        ok = log->EndCapture(changes) && (changes.empty() || log->Append(label, changes, m_bounds));
        if (!ok && log->LastError().size()) m_strCaptureError = log->LastError();
    }
    if (!ok) *error = u8"the command could not be recorded for undo: " + m_strCaptureError;
    return ok;
}

void UndoHistory::CancelCommand() {
    m_bRecording = false;
    m_capture.reset();
}

UndoOutcome UndoHistory::Undo(int count) { return Move(count, true); }

UndoOutcome UndoHistory::Redo(int count) { return Move(count, false); }

bool UndoHistory::Rows(std::vector<HistoryRow>* rows, std::string* error) {
    std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::ForStore(kWorkspaceStore);
    if (!log) {
        *error = kNoHistory;
        return false;
    }
    if (log->ReadRows(*rows)) return true;
    *error = u8"the history cannot be read: " + log->LastError();
    return false;
}

// The rows a move of count takes; false with why when there are not so many.
bool UndoHistory::Steps(int count, bool undo, std::vector<HistoryRow>* steps, std::string* why) {
    std::vector<HistoryRow> rows;
    if (!Rows(&rows, why)) return false;
    *steps = Candidates(rows, undo);
    if (steps->empty()) {
        *why = undo ? u8"nothing to undo" : u8"nothing to redo";
        return false;
    }
    if (static_cast<size_t>(count) > steps->size()) {
        *why = u8"only " + Commands(steps->size()) + u8" can be " + (undo ? u8"undone" : u8"redone") +
               u8" (history lists them)";
        return false;
    }
    steps->resize(static_cast<size_t>(count));
    return true;
}

namespace {

// The changes of every step, each read and checked for damage before any
// is applied; "" when all are sound, else why, naming the command.
std::string ReadSteps(SqliteChangeLog& log, const std::vector<HistoryRow>& steps, const std::string& verb,
                      std::vector<std::string>* changesets) {
    changesets->assign(steps.size(), std::string());
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string damage = ReadRecordedChanges(log, steps[i], &(*changesets)[i]);
        if (!damage.empty()) return u8"cannot " + verb + u8" command " + Describe(steps[i]) + u8": " + damage;
    }
    return std::string();
}

}  // namespace

// Inside the batch: every step's changes applied and the cursor moved past
// it, the workspace checked as opening checks it, and what the tree will
// need found. The check follows the last step, or every step when
// eachChecked, so that the message names the command that breaks the
// workspace. "" when all went well, else why the batch must be dropped.
std::string UndoHistory::ApplySteps(const std::vector<HistoryRow>& steps, bool undo, bool eachChecked,
                                    AppliedSteps* applied) {
    const std::string verb = undo ? u8"undo" : u8"redo";
    std::unique_ptr<SqliteChangeLog> log = SqliteChangeLog::ForStore(kWorkspaceStore);
    NodeStoreBackend* store = nodestore::FindStore(kWorkspaceStore);
    if (!log || !store || nodestore::AcquireDepth(kWorkspaceStore) != 1)
        return u8"the workspace cannot be written: " + LastWorkspaceError(kWorkspaceStore);
    std::vector<std::string> changesets;
    std::string why = ReadSteps(*log, steps, verb, &changesets);
    if (!why.empty()) return why;
    std::vector<NodeId> touched;
    if (!log->TouchedNodes(changesets, touched)) return u8"cannot " + verb + u8": " + log->LastError();
    applied->before = ReadAllFacts(*store, touched);
    for (size_t i = 0; i < steps.size(); ++i) {
        why = ApplyRecordedChanges(*log, steps[i], changesets[i], undo);
        if (why.empty() && (eachChecked || i + 1 == steps.size())) {
            why = CheckBelowRoot(m_host, *store, &applied->reloaded);
            applied->unsound = !why.empty();
        }
        if (!why.empty()) return u8"cannot " + verb + u8" command " + Describe(steps[i]) + ": " + why;
    }
    applied->after = ReadAllFacts(*store, touched);
    why = MissingType(*store, applied->before, applied->after);
    return why.empty() ? why : u8"cannot " + verb + u8": " + why;
}

// Why a move of several steps that left the workspace unsound was refused,
// naming the first command after which it is: the steps taken again, each
// checked, in a batch that is dropped. whole is the message of the move.
std::string UndoHistory::FirstUnsoundStep(const std::vector<HistoryRow>& steps, bool undo, const std::string& whole) {
    m_host.BeginCommand();
    AppliedSteps again;
    std::string why = ApplySteps(steps, undo, true, &again);
    m_host.AbandonCommand();
    return again.unsound ? why : whole;
}

// One batch: the changes of every step applied, the cursor moved past them,
// then the tree brought in line once the batch is committed.
UndoOutcome UndoHistory::Move(int count, bool undo) {
    assert(count >= 1 && !m_bRecording);
    m_bCommitted = false;
    UndoOutcome outcome;
    std::string why;
    if (!Steps(count, undo, &outcome.steps, &why)) return Refused(why);
    m_host.BeginCommand();
    AppliedSteps applied;
    why = ApplySteps(outcome.steps, undo, false, &applied);
    if (!why.empty()) {
        m_host.AbandonCommand();
        if (applied.unsound && outcome.steps.size() > 1) why = FirstUnsoundStep(outcome.steps, undo, why);
        return Refused(why + (undo ? u8"; nothing was undone" : u8"; nothing was redone"));
    }
    if (!m_host.EndCommand(&why)) {
        outcome.kind = UndoOutcome::Kind::NotSaved;
        outcome.message = why;
        return outcome;
    }
    m_bCommitted = true;
    NodeStoreBackend* store = nodestore::FindStore(kWorkspaceStore);
    FollowStore(m_host, *store, applied.reloaded, applied.before, applied.after, &outcome.warnings);
    return outcome;
}

}  // namespace geo2d::host
