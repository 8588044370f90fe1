// UndoHistory: undo and redo of the host's commands, kept in the workspace.
//
// The library's commands stay as they are; the host records what each one
// changed. A command runs in one store batch (WorkspaceHost::BeginCommand ...
// EndCommand): BeginCommand here starts capturing the batch's changes to the
// store, RecordCommand (just before the batch commits) adds them to the
// workspace's history with a label saying what the command did, so that
// the record commits with the change or neither does (SqliteChangeLog).
//
// Undo applies recorded changes backwards, redo forwards again; each call is
// one batch of its own that also moves the cursor, so it is crash safe and
// is taken whole or not at all. Before the batch commits, the workspace is
// checked as opening checks it (the store's rows as a tree, the host's
// records), so that no undo or redo leaves a workspace that opening
// refuses. A changeset that no longer applies (another program changed a
// row it changes since), a damaged history row (SqliteChangeLog.h), a
// workspace that would not be sound, a store failure, or an object that
// would come back with a type no loaded module provides: refused, naming
// the command, the batch dropped, nothing changed. Another program's
// change of rows the changeset does not touch is no reason to refuse: the
// check decides whether the outcome is sound. Once committed, the tree is brought in
// line with the store, and only where the changes touched it: an object
// whose node went leaves the tree through the host as a deletion does; a
// node that came back is built again with everything below it through its
// registered factory, as reopening builds it (WorkspaceLoader), and put in
// its recorded place among its siblings; an object whose node changed takes
// its recorded display name and visibility again (aliases live in the node).
//
// History invariants (the table itself is described in SqliteChangeLog.h):
// rows are numbered in the order the commands ran; every row not undone
// comes before every undone row; the cursor stands after the last row not
// undone, and the undone rows after it are the redo tail. A command that
// changed nothing records nothing; a recorded command drops the redo tail;
// the history keeps at most its bounds (commands and bytes), trimming the
// oldest rows, which touches the table and never the tree.
//
// States: idle, or recording (BeginCommand, then RecordCommand or
// CancelCommand).
//
// An in-memory workspace keeps no history: its commands run as
// before, and undo, redo and history are refused with a message saying so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WorkspaceHost.h"
#include "platform/nodestore/SqliteChangeLog.h"

namespace geo2d::host {

struct UndoOutcome {
    enum class Kind { Done, Refused, NotSaved };
    Kind kind = Kind::Done;
    // What was undone or redone, in the order it was taken (labels CP936).
    std::vector<nodestore::HistoryRow> steps;
    // Why it was refused or not saved (CP936).
    std::string message;
    // Objects that could not be built again (CP936).
    std::vector<std::string> warnings;
};

class UndoHistory {
public:
    UndoHistory(WorkspaceHost& host, const nodestore::HistoryBounds& bounds);
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;
    ~UndoHistory();

    // Precondition: idle, inside the command's batch.
    void BeginCommand();
    // Adds what the batch changed, if anything, to the history, inside the
    // batch, under label (CP936). False with a message (CP936) when that failed: the batch must
    // then be dropped, since its change could not be undone.
    bool RecordCommand(const std::string& label, std::string* error);
    void CancelCommand();

    // Takes back the last `count` commands not undone (count >= 1).
    UndoOutcome Undo(int count);
    // Brings back the first `count` undone commands.
    UndoOutcome Redo(int count);

    // Every row of the history, oldest first. False with a message (CP936)
    // when the workspace keeps none or it cannot be read.
    bool Rows(std::vector<nodestore::HistoryRow>* rows, std::string* error);
    const nodestore::HistoryBounds& Bounds() const { return m_bounds; }
    // Whether the last undo or redo got as far as its commit (for a host
    // whose boundary caught an exception out of it).
    bool Committed() const { return m_bCommitted; }

private:
    struct AppliedSteps;
    UndoOutcome Move(int count, bool undo);
    bool Steps(int count, bool undo, std::vector<nodestore::HistoryRow>* steps, std::string* why);
    std::string ApplySteps(const std::vector<nodestore::HistoryRow>& steps, bool undo, bool eachChecked,
                           AppliedSteps* applied);
    std::string FirstUnsoundStep(const std::vector<nodestore::HistoryRow>& steps, bool undo, const std::string& whole);

    WorkspaceHost& m_host;
    nodestore::HistoryBounds m_bounds;
    std::unique_ptr<nodestore::SqliteChangeLog> m_capture;
    std::string m_strCaptureError;
    bool m_bRecording = false;
    bool m_bCommitted = false;
};

}  // namespace geo2d::host
