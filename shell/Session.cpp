// The shell's command loop; see Session.h.
#include "Session.h"

#include <algorithm>
#include <cstdio>

#include "CommandRunner.h"
#include "HostBoundary.h"
#include "MenuCommands.h"
#include "ObjectMove.h"
#include "ShellAnswerer.h"
#include "ShellSystem.h"
#include "TextCodec.h"
#include "TreePrinter.h"
#include "UndoHistory.h"
#include "UnshownObjects.h"
#include "UnshownReport.h"
#include "WorkspaceRecord.h"
#include "kernel/MessageKernel.h"
#include "plugin/Geo2DConstants.h"

namespace geo2d::shell {

using host::CommandResult;
using host::CommandRunner;
using host::DescribeCurrentException;
using host::MenuCommands;
using host::ObjectIndex;
using host::RegisteredType;
using host::UndoHistory;
using host::WorkspaceHost;
namespace {

// What a command did, for the line the shell prints when it is done.
std::string Summary(const host::CommandChanges& changes, const ObjectIndex& index) {
    // Each part starts with "; " so that it can follow a label directly. Nothing changed gives an
    // empty string, which Acknowledge turns into words of its own.
    std::string out;
    for (VESK::PluginBase* object : changes.added) out += u8"; added " + Label(object, index);
    const size_t removed = changes.removed.size();
    if (removed) out += u8"; removed " + std::to_string(removed) + (removed == 1 ? u8" object" : u8" objects");
    const size_t shown = changes.visibilityChanges;
    if (shown) out += u8"; visibility changed on " + std::to_string(shown) + (shown == 1 ? u8" object" : u8" objects");
    return out;
}

// The counterpart of the parser's quoting: what it returns is read back by SplitWords as the same
// text. Completion and the hint in Pick use it, so that a name with blanks can be typed as shown.
std::string QuoteWord(const std::string& utf8) {
    // A backslash alone also brings quotes, and is then doubled: a\/b becomes "a\\/b", which
    // ReadQuoted turns back into a\/b.
    if (utf8.find_first_of(" \t\"\\") == std::string::npos) return utf8;
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Commands(size_t count) { return std::to_string(count) + (count == 1 ? u8" command" : u8" commands"); }

std::string Objects(size_t count) { return std::to_string(count) + (count == 1 ? u8" object" : u8" objects"); }

// What an undo or redo did itself: a history row's own summary says what
// the command did when it was first run, the opposite of what its undo does.
std::string MoveSummary(bool undo, const host::CommandChanges& changes) {
    std::string out;
    // What an undo adds are objects that had been there before, hence "restored"; a redo says
    // "added ... again".
    if (size_t added = changes.added.size()) out += (undo ? u8"; restored " : u8"; added ") + Objects(added);
    if (!undo && !changes.added.empty()) out += u8" again";
    // Objects counted as both added and removed are left out of the number. The subtraction is
    // unsigned, so addedAndRemoved must not exceed the number of removed objects.
    if (size_t removed = changes.removed.size() - changes.addedAndRemoved) out += u8"; removed " + Objects(removed) + (undo ? "" : u8" again");
    if (size_t changed = changes.changed.size()) out += u8"; changed " + Objects(changed) + (undo ? u8" back" : u8" again");
    // Never empty and always led by "; ", which MoveReport depends on when it cuts two characters
    // off.
    return out.empty() ? u8"; nothing changed" : out;
}

// A history row's label without the summary it was kept with: the command
// and the object it was run on ("删除所有数据层 on #0 /").
std::string CommandOfRow(const std::string& shownLabel) {
    // The object is looked for first, because a menu caption may itself hold "; ". The cut is then
    // made at the first "; " after it: "A; B on #3 /Roads; added #5 /Roads/X" gives "A; B on #3
    // /Roads".
    size_t on = shownLabel.find(u8" on #");
    size_t cut = shownLabel.find("; ", on == std::string::npos ? 0 : on);
    // When there is no summary, cut is npos and substr returns the whole label.
    return shownLabel.substr(0, cut);
}

// One line for each command taken back or brought back; what the move did
// ends the line of a single command and has a line of its own after several.
std::string MoveReport(bool undo, const CommandResult& result) {
    const char* verb = undo ? u8"undone " : u8"redone ";
    std::string out;
    // The lines follow the order of result.steps, each with the number the history command shows
    // for it.
    for (const nodestore::HistoryRow& step : result.steps)
        out += verb + std::to_string(step.number) + ": " + CommandOfRow(ToShownUtf8(step.label)) + "\n";
    const std::string summary = MoveSummary(undo, result.changes);
    // One step: its newline is taken off so that the summary can end the same line, as in "undone
    // 7: X on #0 /; removed 1 object".
    if (result.steps.size() == 1) return out.substr(0, out.size() - 1) + summary + "\n";
    // Several steps: the summary gets its own line without its leading "; ", as in "undone 3
    // commands: removed 2 objects".
    return out + verb + Commands(result.steps.size()) + ": " + summary.substr(2) + "\n";
}


// One row of the history, its number right-aligned in width columns.
std::string HistoryLine(const nodestore::HistoryRow& row, size_t width) {
    const std::string number = std::to_string(row.number);
    // width must be at least the length of the number, or the unsigned subtraction wraps round.
    // DrawHistory makes sure of it by taking the widest number it shows. Width 3 and number 42
    // give 3 blanks.
    return std::string(2 + width - number.size(), ' ') + number + (row.undone ? u8"  can redo  " : u8"  can undo  ") +
           ToShownUtf8(row.label) + (row.checked ? "" : u8"  (unchecked: kept before rows had checksums)") + "\n";
}

// The history around the cursor: at most kShown rows on each side of it,
// the undoable ones before the line that marks where it stands.
std::string DrawHistory(const std::vector<nodestore::HistoryRow>& rows, long long limit) {
    const size_t kShown = 20;
    if (rows.empty()) return u8"history: no commands kept yet\n";
    // The cursor is the index of the first undone row, which needs the rows that can be undone to
    // come first. It equals rows.size() when there is nothing to redo.
    size_t cursor = 0;
    while (cursor < rows.size() && !rows[cursor].undone) ++cursor;
    std::string out = u8"history: " + Commands(rows.size()) + u8" kept (at most " + std::to_string(limit) + u8")\n";
    // With 50 rows and the cursor at 30, first is 10 and last is 50: ten rows are summed up in the
    // line before and none after. The comparison avoids an unsigned result below zero.
    size_t first = cursor > kShown ? cursor - kShown : 0;
    size_t last = std::min(rows.size(), cursor + kShown);
    if (first > 0) out += u8"  … " + Commands(first) + u8" before these\n";
    // Numbers are right-aligned to the widest one shown.
    size_t width = 1;
    for (size_t i = first; i < last; ++i) width = std::max(width, std::to_string(rows[i].number).size());
    // Runs one step past the last row, so that the cursor line is still drawn when the cursor
    // stands behind all the rows.
    for (size_t i = first; i <= last; ++i) {
        if (i == cursor) {
            out += u8"  ── here: undo takes back " + (cursor ? std::to_string(rows[cursor - 1].number) : u8"nothing") +
                   u8", redo brings back " + (cursor < rows.size() ? std::to_string(rows[cursor].number) : u8"nothing") + "\n";
        }
        // Must come after the cursor line and before rows[i] is read, since last may be
        // rows.size().
        if (i == last) break;
        out += HistoryLine(rows[i], width);
    }
    if (last < rows.size()) out += u8"  … " + Commands(rows.size() - last) + u8" after these\n";
    return out;
}

}  // namespace

// The runner is given the undo history, and the mover is given both, by dereferencing the members.
// Members are initialised in the order of their declaration, so the class must declare m_undo,
// m_runner and m_mover in that order.
Session::Session(WorkspaceHost& host, LineSource& source, const SessionOptions& options)
    : m_host(host),
      m_source(source),
      m_options(options),
      m_answerer(std::make_unique<ShellAnswerer>(*this)),
      m_undo(std::make_unique<UndoHistory>(host, options.history)),
      m_runner(std::make_unique<CommandRunner>(host, *m_undo)),
      m_mover(std::make_unique<host::ObjectMover>(host, *m_undo, *m_runner)) {}

// Defined here, where the headers above make the types held by the unique_ptr members complete;
// deleting them needs that.
Session::~Session() = default;

// Text only gathers here. It reaches the terminal at the next Flush, which Run does after each
// line and Fail before each error.
void Session::Write(const std::string& utf8) { m_output += utf8; }

void Session::Flush() {
    if (m_output.empty()) return;
    // Output and errors go to two streams, so stdout is flushed at once to keep them in the order
    // they were produced.
    WriteText(stdout, m_output);
    std::fflush(stdout);
    m_output.clear();
}

// At a terminal an error is shown and the session goes on, with its exit status unchanged. In a
// script the first error ends the run with status 2.
void Session::Fail(const std::string& message) {
    // What was written before the failure must appear ahead of the error message.
    Flush();
    if (m_source.Interactive()) {
        WriteText(stderr, "error: " + message + "\n");
        return;
    }
    // One script failure is reported once: errors that follow while the stopped command unwinds
    // are dropped.
    if (m_bStopped) return;
    const std::string where = m_source.Name() + ":" + std::to_string(m_source.LineNumber()) + ": ";
    WriteText(stderr, where + "error: " + message + "\n");
    WriteText(stderr, where + u8"the script stops here; nothing of the failed command was done\n");
    m_bStopped = true;
    m_nStatus = 2;
}

int Session::Run() {
    std::string line;
    // The flags are tested before reading, so no further line is taken from the source after quit
    // or a stop.
    while (!m_bStopped && !m_bQuit && m_source.ReadLine("geo2d> ", &line)) {
        RunLine(line);
        Flush();
    }
    Flush();
    return m_nStatus;
}

// A null result has already been reported through Fail, so callers just return.
VESK::PluginBase* Session::ResolveObject(const std::string& word) {
    std::string error;
    VESK::PluginBase* object = m_host.Index().Resolve(m_host.Root(), word, &error);
    if (!object) Fail(ToUtf8(error));
    return object;
}

bool Session::RunLine(const std::string& line) {
    try {
        Command command;
        std::string error;
        // The context is checked only for a command that parsed, so error holds the message of
        // whichever test failed first.
        if (!ParseCommand(line, &command, &error) || !FitsContext(command, Context::TopLevel, &error)) {
            Fail(error);
            return false;
        }
        return RunCommand(command);
    } catch (...) {
        // Menus, drawing and the visible query call into the library and the
        // modules too (registerFunctions, getters, kernel listeners); the
        // shell's own parsing may run out of memory as well.
        FailWithException(u8"\"" + line + u8"\" failed: " + ToUtf8(DescribeCurrentException()) +
                          u8" came out of the library, a module or the shell itself");
        return false;
    }
}

bool Session::RunCommand(const Command& command) {
    // Shared by the cases that resolve an object inside their condition; on null they write
    // nothing more, as the error is out.
    VESK::PluginBase* object = nullptr;
    switch (command.verb) {
    case Verb::None: break;
    case Verb::Help: Write(HelpText() + "\n"); break;
    // Only sets the flag. Run sees it before it asks for another line and still flushes what was
    // written.
    case Verb::Quit: m_bQuit = true; break;
    case Verb::Tree: Write(DrawTree(m_host.Root(), m_host.Index())); break;
    case Verb::Visible: ShowVisible(); break;
    case Verb::Menu:
        if ((object = ResolveObject(command.object))) Write(DrawMenu(object, m_host.Index()));
        break;
    case Verb::Store:
        if ((object = ResolveObject(command.object))) Write(DrawNode(object, m_host.Index()));
        break;
    case Verb::Pick: Pick(command); break;
    case Verb::Modules: ListModules(); break;
    case Verb::Types: ListTypes(); break;
    case Verb::Undo:
    case Verb::Redo: MoveInHistory(command); break;
    case Verb::History: ShowHistory(); break;
    case Verb::Move: MoveObject(command); break;
    default: break;
    }
    // Tells whether the session may go on, not whether the command worked: at a terminal a failed
    // command usually still gives true.
    return !m_bStopped;
}

// The caption of the menu item that `item` names: its caption or its
// number; empty when it names none.
std::string Session::MenuItem(VESK::PluginBase* object, const std::string& item) {
    std::vector<std::string> commands = MenuCommands(object);
    // Caption and number are tried together for each item, and the first match in menu order wins.
    // The number is compared as text, so 2 finds the second item while 02 finds none.
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i] == item || std::to_string(i + 1) == item) return commands[i];
    return std::string();
}

void Session::Pick(const Command& command) {
    VESK::PluginBase* object = ResolveObject(command.object);
    if (!object) return;
    // The caption and the label are copies taken before anything runs, because the command may
    // delete the object they describe.
    std::string caption = MenuItem(object, command.item);
    std::string label = Label(object, m_host.Index());
    if (caption.empty()) {
        Fail(u8"the menu of " + label + u8" has no item \"" + ToUtf8(command.item) + u8"\" (menu " +
             QuoteWord(ToUtf8(command.object)) + u8" lists them)");
        return;
    }
    // What failed is named from what is known before the call: the object
    // may be gone when an exception comes back.
    std::string what = ToShownUtf8(m_runner->FailurePrefix(object, caption));
    // Cleared before each command and set once the runner reports it done. An exception that
    // arrives later, say while the result is printed, then reaches Recover with the news that the
    // command was already kept.
    m_bCommandKept = false;
    try {
        RunPick(object, caption, label, what);
    } catch (...) {
        // The open history entry is dropped before recovery, so that the failed command does not
        // stay in it.
        m_undo->CancelCommand();
        FailWithException(what + ToUtf8(DescribeCurrentException()) + u8" came out of its onExecute");
    }
}

void Session::RunPick(VESK::PluginBase* object, const std::string& caption, const std::string& label,
                      const std::string& what) {
    // Filled by the label hook while m_runner->Pick runs and read by Acknowledge afterwards. The
    // hooks capture it, the object and the label by reference, so they must not outlive this
    // function.
    std::string summary;
    CommandRunner::Hooks hooks;
    // Lets the runner find out that the script was stopped in the meantime, for example by a wrong
    // answer to a dialog.
    hooks.stopped = [this] { return m_bStopped; };
    // The object is alive when its alias changed.
    hooks.label = [&](const host::CommandChanges& changes) {
        // Worked out here, while the command's changes are at hand, so that the history row and
        // the line on the screen say the same.
        summary = Summary(changes, m_host.Index());
        if (changes.aliasChanged) summary += u8"; alias now \"" + ToShownUtf8(host::AliasOf(object)) + "\"";
        // This is the text kept in the history. CommandOfRow later takes it apart again at " on #"
        // and "; ", so the two must change together.
        return ToCp936OrEscaped(ToUtf8(caption) + u8" on " + label + summary);
    };
    // Said before the library asks whether to delete.
    if (host::DeletesWithEverythingBelow(caption)) {
        // Objects of types that no loaded module provides do not appear in the tree; without the
        // warning the user would not learn that they go too.
        const std::vector<host::UnshownType> below = m_host.UnshownBelow(object);
        if (!below.empty()) Write(u8"warning: " + DeletionTakesAlong(below) + "\n");
    }
    CommandResult result = m_runner->Pick(object, caption, hooks);
    switch (result.kind) {
    case CommandResult::Kind::Done:
        // Set before anything is printed, so that a failure in Acknowledge is not taken for a
        // failure of the command.
        m_bCommandKept = true;
        Acknowledge(caption, label, summary, result);
        break;
    case CommandResult::Kind::NotSaved: SaveFailed(ToUtf8(result.message)); break;
    case CommandResult::Kind::Failed:
        ReportFailure(what + ToUtf8(result.exception) + u8" came out of its onExecute", result.outcome, result.treeRebuilt);
        break;
    default: break;
    }
}

// Does not go through Fail, which would let a session at a terminal go on: a workspace that cannot
// be saved ends the run in both modes, with status 1.
void Session::SaveFailed(const std::string& error) {
    Flush();
    WriteText(stderr, "error: " + error + "\n");
    m_bStopped = true;
    m_nStatus = 1;
}

// After an exception at the boundary: the command's batch is dropped where
// the store can, and the tree is built again from the store, whatever state
// the exception left the objects in.
void Session::FailWithException(const std::string& what) {
    // Copied and cleared first, so that the mark covers this one recovery and cannot leak into a
    // later failure.
    const bool kept = m_bCommandKept;
    m_bCommandKept = false;
    const host::Recovery recovery = m_runner->Recover(kept);
    ReportFailure(what, recovery.outcome, recovery.treeRebuilt);
}

void Session::ReportFailure(const std::string& what, const std::string& outcome, bool treeRebuilt) {
    // The exception may have come while a dialog or message box was open. Without the reset,
    // completion would go on offering that dialog's words at the top-level prompt.
    m_context = Context::TopLevel;
    Fail(what + ToUtf8(outcome));
    if (treeRebuilt) return;
    // Without a tree there is nothing left to work on.
    m_bQuit = true;
    // Set after Fail, so that a lost tree gives status 1 even in a script, where Fail has just set
    // 2.
    m_nStatus = 1;
}

void Session::ListModules() {
    // Bound by reference: the list belongs to the host and is only read here.
    const auto& modules = m_host.Modules().Modules();
    Write(u8"modules: " + std::to_string(modules.size()) + "\n");
    for (const auto& module : modules)
        Write("  " + module->file + u8"  API version " + std::to_string(module->version) + ", " +
              std::to_string(module->guids.size()) + (module->guids.size() == 1 ? u8" type" : u8" types") + "  " +
              module->path + "\n");
}

void Session::ListTypes() {
    const auto& types = m_host.Modules().Types();
    Write(u8"types: " + std::to_string(types.size()) + "\n");
    // Family, name and description are converted for display, while the GUID and the module's name
    // are printed as they are.
    for (const RegisteredType& type : types)
        Write("  " + std::string(type.layer ? u8"layer   " : u8"element ") + ToUtf8(type.family) + "  " + type.guid +
              "  " + ToUtf8(type.name) + u8" — " + ToUtf8(type.description) + "  (" + type.module + ")\n");
}

// Printed once the command is committed.
void Session::Acknowledge(const std::string& caption, const std::string& label, std::string summary,
                          const CommandResult& result) {
    // Added here and not in Summary, since these objects are not in the changes the label hook
    // sees; the figure comes with the result.
    if (size_t hidden = result.removedHidden)
        summary += u8"; removed " + std::to_string(hidden) + (hidden == 1 ? u8" object" : u8" objects") +
                   u8" not shown (of types no loaded module provides)";
    for (const std::string& name : result.unbound)
        summary += u8"; warning: \"" + ToUtf8(name) + u8"\" has no node and is not kept in the workspace";
    // The line always says something, even for a command that was cancelled or had no effect.
    if (summary.empty()) summary = u8"; nothing changed";
    if (!m_options.quiet) Write(u8"done: " + ToUtf8(caption) + u8" on " + label + summary + "\n");
}

void Session::ShowVisible() {
    // Asks the workspace itself rather than walking the tree, so the list shows what the library
    // answers.
    const std::vector<VESK::Element*> elements = host::QueryVisibleElements();
    Write(u8"visible elements: " + std::to_string(elements.size()) + "\n");
    for (VESK::Element* element : elements) {
        std::string type = TypeNameOf(element);
        Write("  " + Label(element, m_host.Index()) + "  [" + ToUtf8(type) + "]\n");
    }
}

// Undo and redo print what they took back or brought back, one line for
// each command, once it is committed and the tree follows.
void Session::MoveInHistory(const Command& command) {
    // One function serves both directions; the flag picks the call and later the wording of the
    // report.
    const bool undo = command.verb == Verb::Undo;
    // Nothing in this function sets it again, so an exception that reaches RunLine from here is
    // recovered as a command that was not kept.
    m_bCommandKept = false;
    CommandResult result = undo ? m_runner->Undo(command.count) : m_runner->Redo(command.count);
    switch (result.kind) {
    case CommandResult::Kind::Failed:
        ReportFailure(std::string(undo ? u8"undo" : u8"redo") + u8" failed: " + ToUtf8(result.exception) +
                          u8" came out of the library, a module or the shell itself",
                      result.outcome, result.treeRebuilt);
        return;
    // A refusal is an ordinary error: it stops a script, while at a terminal the next command can
    // follow.
    case CommandResult::Kind::Refused: Fail(ToUtf8(result.message)); return;
    case CommandResult::Kind::NotSaved: SaveFailed(ToUtf8(result.message)); return;
    default: break;
    }
    if (!m_options.quiet) Write(MoveReport(undo, result));
    // Warnings are written even in quiet mode, which silences just the report.
    for (const std::string& warning : result.warnings) Write(u8"warning: " + ToUtf8(warning) + "\n");
}

// The moved object keeps its short id: the line names it at its new place.
void Session::MoveObject(const Command& command) {
    VESK::PluginBase* object = ResolveObject(command.object);
    // The parent is looked up only when the object was found, so a line with two bad names gives
    // one error.
    VESK::PluginBase* parent = object ? ResolveObject(command.parent) : nullptr;
    if (!parent) return;
    // Taken before the move, because the tree may hold a different object afterwards. The pointers
    // are not used again once Move has run.
    const std::string id = "#" + std::to_string(m_host.Index().IdOf(object));
    // The label names the old place, so it too must be read before the move.
    const std::string label = Label(object, m_host.Index());
    m_bCommandKept = false;
    // Typed positions start at 1 and the mover's at 0: a typed 1 becomes 0, and the 0 of a
    // position left out becomes -1, which stands for the last place.
    CommandResult result = m_mover->Move(object, parent, command.position - 1);
    switch (result.kind) {
    case CommandResult::Kind::Done: {
        m_bCommandKept = true;
        std::string error;
        // Finds the object again by its short id, to print the path it has now. Should that fail,
        // the report falls back to the id and the move still counts as done.
        VESK::PluginBase* moved = m_host.Index().Resolve(m_host.Root(), id, &error);
        if (!m_options.quiet)
            Write(u8"done: moved " + label + u8" to " + (moved ? Label(moved, m_host.Index()) : id) + "\n");
        for (const std::string& warning : result.warnings) Write(u8"warning: " + ToUtf8(warning) + "\n");
        break;
    }
    case CommandResult::Kind::Refused: Fail(ToUtf8(result.message)); break;
    case CommandResult::Kind::NotSaved: SaveFailed(ToUtf8(result.message)); break;
    // The message is complete as it stands, so no outcome is added to it.
    case CommandResult::Kind::Failed: ReportFailure(ToUtf8(result.message), "", result.treeRebuilt); break;
    default: break;
    }
}

void Session::ShowHistory() {
    std::vector<nodestore::HistoryRow> rows;
    std::string error;
    if (!m_undo->Rows(&rows, &error)) {
        Fail(ToUtf8(error));
        return;
    }
    // The limit is passed along so that the heading can say how many commands are kept at most.
    Write(DrawHistory(rows, m_undo->Bounds().commands));
}

std::vector<std::string> Session::ObjectWords() {
    std::vector<std::string> words;
    // Converted and then quoted, so that a candidate can be put on the line as it is and still
    // parse as one word.
    for (const std::string& word : m_host.Index().Words(m_host.Root())) words.push_back(QuoteWord(ToUtf8(word)));
    return words;
}

// before holds the finished words of the line, without the one being typed; its size tells which
// argument is wanted. The open dialog or message box decides first, since top-level commands are
// refused there.
std::vector<std::string> Session::Complete(const std::vector<std::string>& before) {
    if (m_context == Context::MessageBox) return before.empty() ? MessageBoxWords() : std::vector<std::string>();
    if (m_context == Context::Dialog) {
        if (before.empty()) return DialogWords();
        if (before.size() == 1 && before[0] == "key") return {"up", "down"};
        if (before.size() == 1 && before[0] == "click") {
            std::vector<std::string> rows = {"none"};
            // Without an open dialog there are no rows to count, and none is the one candidate
            // left.
            const geo2d::mfc::RunningDialog* dialog = m_answerer->OpenDialog();
            if (!dialog) return rows;
            // View() is a snapshot by value: it must outlive the control
            // found in it.
            const geo2d::mfc::DialogView view = dialog->View();
            if (const geo2d::mfc::ControlView* list = view.First(geo2d::mfc::ControlKind::ListView))
                for (size_t r = 0; r < list->list.rows.size(); ++r) rows.push_back(std::to_string(r + 1));
            return rows;
        }
        return {};
    }
    if (before.empty()) return TopLevelWords();
    const std::string& verb = before[0];
    if (before.size() == 1 && (verb == "menu" || verb == "pick" || verb == "store" || verb == "move")) return ObjectWords();
    // The second argument of move is the new parent, named in the same way as an object.
    if (before.size() == 2 && verb == "move") return ObjectWords();
    if (before.size() == 2 && verb == "pick") {
        std::string word, error;
        // The words arrive in UTF-8 while the index is searched in CP936. A word that cannot be
        // converted gives no candidates.
        if (!ToCp936(before[1], &word, &error)) return {};
        // Calls the index directly and drops the error: ResolveObject would print one in the
        // middle of the user's typing.
        VESK::PluginBase* object = m_host.Index().Resolve(m_host.Root(), word, &error);
        std::vector<std::string> items;
        if (object)
            for (const std::string& caption : MenuCommands(object)) items.push_back(QuoteWord(ToUtf8(caption)));
        return items;
    }
    return {};
}

}  // namespace geo2d::shell
