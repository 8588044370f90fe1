// Session: the shell's command loop. It reads lines from a LineSource, runs
// each command against the host, and answers the library's dialogs and
// message boxes from the same lines, as the installed modal answerer.
//
// A command that picks a menu item runs as one store batch through the host
// core's CommandRunner: the pick, its dialogs and all it changes are
// committed before the session prints what was done. In a script, an unknown command, object or item, or an answer
// that does not fit what is open, stops the session with the line number and
// the reason (status 2); a dialog or message box still open is then ended
// the way that changes nothing, and the command's batch is dropped. At a
// terminal the same errors are reported and the session goes on.
//
// What a command changed is recorded in the workspace's undo history
// (UndoHistory) inside its batch; undo, redo and history use that record.
//
// The session is the host's boundary for what it calls beyond the runner
// (menus, drawing, the visible query, its own reports): an exception out of
// the library or a module is caught here too and reported as an error of the
// line with the module, the object and the operation named; the command's
// batch is dropped and the tree rebuilt from the store, so the workspace is
// as it was before that command.
//
// Output is UTF-8, buffered per command and written to standard output when
// the command is done (and before each prompt at a terminal).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "LineSource.h"
#include "WorkspaceHost.h"
#include "platform/nodestore/SqliteChangeLog.h"

namespace geo2d::host {
class CommandRunner;
class ObjectMover;
struct CommandResult;
class UndoHistory;
}

namespace geo2d::shell {

class ShellAnswerer;

struct SessionOptions {
    // No drawings of dialogs and message boxes and no "done" lines: only
    // what tree, menu, store and visible print, and the errors.
    bool quiet = false;
    // How much of the history the workspace keeps for undo.
    nodestore::HistoryBounds history;
};

class Session {
public:
    Session(host::WorkspaceHost& host, LineSource& source, const SessionOptions& options);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Runs until quit or the end of the input. 0, or 2 when a script stopped
    // on an error, or 1 when the workspace could not be saved.
    int Run();

    // Tab completion: the candidates for the word after `before` (UTF-8).
    std::vector<std::string> Complete(const std::vector<std::string>& before);

    // For the answerer.
    void Write(const std::string& utf8);
    void Flush();
    // Reports an error of the current line; in a script it stops the session.
    void Fail(const std::string& message);
    bool Stopped() const { return m_bStopped; }
    Context CurrentContext() const { return m_context; }
    void SetContext(Context context) { m_context = context; }
    LineSource& Source() { return m_source; }
    bool Quiet() const { return m_options.quiet; }

private:
    bool RunLine(const std::string& line);
    bool RunCommand(const Command& command);
    void Pick(const Command& command);
    void RunPick(VESK::PluginBase* object, const std::string& caption, const std::string& label,
                 const std::string& what);
    void FailWithException(const std::string& what);
    void ReportFailure(const std::string& what, const std::string& outcome, bool treeRebuilt);
    void ListModules();
    void ListTypes();
    std::string MenuItem(VESK::PluginBase* object, const std::string& item);
    void Acknowledge(const std::string& caption, const std::string& label, std::string summary,
                     const host::CommandResult& result);
    void SaveFailed(const std::string& error);
    void MoveInHistory(const Command& command);
    void MoveObject(const Command& command);
    void ShowHistory();
    void ShowVisible();
    VESK::PluginBase* ResolveObject(const std::string& word);
    std::vector<std::string> ObjectWords();

    host::WorkspaceHost& m_host;
    LineSource& m_source;
    SessionOptions m_options;
    std::unique_ptr<ShellAnswerer> m_answerer;
    std::unique_ptr<host::UndoHistory> m_undo;
    std::unique_ptr<host::CommandRunner> m_runner;
    std::unique_ptr<host::ObjectMover> m_mover;
    std::string m_output;
    Context m_context = Context::TopLevel;
    bool m_bStopped = false;
    bool m_bQuit = false;
    // A pick's batch was committed: a failure after it changes nothing.
    bool m_bCommandKept = false;
    int m_nStatus = 0;
};

}  // namespace geo2d::shell
