// geo2d-shell: the host a person sits at. It brings up the stand-in host
// with its workspace kept in SQLite, then reads commands from the terminal
// (GNU readline on Linux, the console on Windows), a script file, or
// standard input when that is not a terminal. See --help, or docs/shell.md, for
// the grammar.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommandLine.h"
#include "LineSource.h"
#include "ModuleFolders.h"
#include "Session.h"
#include "ShellSystem.h"
#include "SystemLibrary.h"
#include "TextCodec.h"
#include "UnshownReport.h"
#include "WorkspaceHost.h"
#include "WorkspaceRepair.h"

namespace {

// Printed by main as it stands, ahead of HelpText. An option is spelled out in three places that
// have to agree: here, in TakesValue when it takes one value, and in the chain of ParseArguments.
const char* const kUsage =
    u8R"(usage: geo2d-shell [--workspace FILE | --memory] [--script FILE] [--module NAME]...
                   [--no-examples] [--quiet] [--undo-limit N] [--undo-bytes N] [--help]
       geo2d-shell --check FILE
       geo2d-shell --recover FILE NEW

The 2D layer tree in a stand-in of its host: build, show, hide, rename and
tear down the tree from the objects' own menus, with the library's dialogs
and message boxes drawn on the terminal.

  --workspace FILE  the workspace file (SQLite); made when it does not exist
                    (default: workspace.geo2d in the current directory)
  --memory          an in-memory workspace, gone when the shell ends
  --script FILE     read the commands from FILE; without it they come from
                    the terminal, or from standard input when that is not one
  --module NAME     load a further module of layer and element types: a path,
                    or a bare name (NAME or libNAME.so) looked for in the
                    current folder, then in lib/geo2d/modules of the shell's
                    installation, then in each folder of GEO2D_MODULE_PATH
                    (separated by ':'); a file that is cut short, not a
                    shared library or built for another machine is refused
  --no-examples     do not load the example module that sits beside the shell
  --quiet           do not draw dialogs and message boxes, nor print the line
                    that says what a command did
  --undo-limit N    keep at most the last N commands for undo (default 1000)
  --undo-bytes N    keep at most N bytes of recorded changes for undo
                    (default 67108864; the last command is always kept)
  --check FILE      report every problem of the workspace FILE, writing
                    nothing to it; exit status 0 only for a sound workspace;
                    a FILE on a read-only medium is read as it is
  --recover FILE NEW  write a new workspace NEW with everything of FILE that
                    can be placed (orphans under a layer "recovered orphans")
                    and say what was done; FILE is not written to, and NEW
                    appears only once it is whole
  --help            this text

An option's value may not itself be an option: a file named --x is ./--x.

Every command that changes the workspace is one transaction, committed
before its result is printed, with its record for undo: undo and redo work
across restarts and crashes (not on an in-memory workspace). In a script, an
unknown command, object or item, or an answer that does not fit what is
open, stops the shell with the line number and the reason (exit status 2): a
dialog still open is cancelled, a question is answered the way that changes
nothing, and nothing of that command is kept. At a terminal the same errors
are reported and the session goes on. Exit status 1: the workspace file is
not a workspace, is corrupt, damaged, read-only or open in another shell,
or holds tables, indexes, triggers or views that are not the workspace's (it
is left as it was, and --check lists what is wrong), the workspace could
not be saved, or a module was refused (and no new workspace file is made).
Opening a large workspace at a terminal shows how far it has come.

)";

// What the command line asked for, filled by ParseArguments. An empty string means the option was
// not given: main enters CheckOrRecover when check or recoverFrom is set, and RunSession reads a
// script file only when script is set.
struct Arguments {
    geo2d::host::HostOptions host;
    geo2d::shell::SessionOptions session;
    std::string script;
    std::string check;
    std::string recoverFrom, recoverTo;
    bool examples = true;
    bool help = false;
};

// Reads a whole decimal number of at least 1. *bound is written only on success, so a refused
// value leaves the earlier bound in place.
bool ParseBound(const char* text, long long* bound) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // end == text means no digits were found, as in "abc" or an empty text; a character left at
    // *end refuses "12x"; 0 and negative numbers fail the last test.
    if (errno != 0 || end == text || *end != '\0' || value < 1) return false;
    *bound = value;
    return true;
}

// A value that is itself an option ("--workspace --quiet") is a forgotten
// value, not a file of that name; such a file is still reachable as ./--quiet.
bool IsOption(const std::string& text) { return text.compare(0, 2, "--") == 0 || text == "-h"; }

// The values of args[i]: the next `count` arguments, none of them an option.
bool TakeValues(int argc, char** argv, int i, int count, std::string* error) {
    for (int k = 1; k <= count; ++k) {
        // Too few arguments is not reported here: ParseArguments sees the shortage itself and
        // words its own message.
        if (i + k >= argc) break;
        // For "--recover old.geo2d --quiet" the first value passes and k = 2 stops on --quiet, so
        // the option is not swallowed as the name of the new file.
        if (IsOption(argv[i + k])) {
            *error = std::string(argv[i]) + " needs a value, and " + argv[i + k] +
                     " is an option (a file of that name is ./" + argv[i + k] + ")";
            return false;
        }
    }
    return true;
}

// The options followed by exactly one value. --recover is left out because it takes two, which
// ParseArguments passes to TakeValues itself.
bool TakesValue(const std::string& arg) {
    return arg == "--workspace" || arg == "--script" || arg == "--module" || arg == "--undo-limit" ||
           arg == "--undo-bytes" || arg == "--check";
}

// Walks the arguments once, from 1, as argv[0] is the program. A repeated option replaces its
// earlier value, except --module, which adds to the list. On false, *error holds the reason and
// *args may be partly filled, so the caller must not go on with it.
bool ParseArguments(int argc, char** argv, Arguments* args, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A count of 0, for flags and unknown words, checks nothing and returns true. The check
        // comes before any value is consumed, so the branches below can take theirs without
        // looking at it again.
        if (!TakeValues(argc, argv, i, TakesValue(arg) ? 1 : arg == "--recover" ? 2 : 0, error)) return false;
        // Taken before any branch moves i. Each branch that consumes a value advances i past it,
        // so the loop's own ++i lands on the next option.
        bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") args->help = true;
        else if (arg == "--memory") args->host.inMemory = true;
        else if (arg == "--quiet") args->session.quiet = true;
        else if (arg == "--no-examples") args->examples = false;
        else if (arg == "--workspace" && hasValue) args->host.workspacePath = argv[++i];
        else if (arg == "--script" && hasValue) args->script = argv[++i];
        else if (arg == "--module" && hasValue) args->host.modules.push_back(argv[++i]);
        else if ((arg == "--undo-limit" || arg == "--undo-bytes") && hasValue) {
            // Both options share one parse; the pointer selects the field of the session's history
            // limits that ParseBound fills.
            long long* bound = arg == "--undo-limit" ? &args->session.history.commands : &args->session.history.bytes;
            if (!ParseBound(argv[++i], bound)) {
                *error = arg + " needs a whole number of at least 1";
                return false;
            }
        } else if (arg == "--check" && hasValue) args->check = argv[++i];
        else if (arg == "--recover" && i + 2 < argc) {
            // Two separate statements, so FILE is read before NEW; i ends on NEW.
            args->recoverFrom = argv[++i];
            args->recoverTo = argv[++i];
        } else if (arg == "--recover") {
            *error = "--recover needs two values, FILE and NEW";
            return false;
        }
        else {
            *error = hasValue || arg.compare(0, 2, "--") != 0 ? "unknown option " + arg : arg + " needs a value";
            return false;
        }
    }
    return true;
}

// The example module sits beside the shell's executable in a build, and in
// the installation's modules folder. Empty when it is in neither place.
std::string ExamplesModulePath() {
    using namespace geo2d::host::system;
    const std::string name = std::string(kModulePrefix) + "geo2d_examples" + kModuleSuffix;
    // The first folder with a readable file wins, so the order given by ProgramModuleFolders
    // decides between several copies. No separator is put between folder and name: each folder
    // must already end in one.
    for (const std::string& folder : geo2d::shell::ProgramModuleFolders())
        if (geo2d::shell::IsReadable(folder + name)) return folder + name;
    return std::string();
}

// Picks where the commands come from, in this order: the script file, standard input when it is
// not a terminal, then the terminal. The session's status becomes the exit status; a script that
// cannot be opened gives 2 without starting a session.
int RunSession(geo2d::host::WorkspaceHost& host, const Arguments& args) {
    using namespace geo2d::shell;
    if (!args.script.empty()) {
        std::FILE* file = OpenForReading(args.script);
        if (!file) {
            std::fprintf(stderr, "geo2d-shell: cannot read the script %s: %s\n", args.script.c_str(), std::strerror(errno));
            return 2;
        }
        ScriptSource source(file, args.script);
        Session session(host, source, args.session);
        int status = session.Run();
        // This function opened the file, so it closes it, and only after Run has returned, because
        // the commands are read from it through source.
        std::fclose(file);
        return status;
    }
    if (!IsTerminal(stdin)) {
        ScriptSource source(stdin, "standard input");
        Session session(host, source, args.session);
        return session.Run();
    }
    // The source needs the session for completion and the session needs the source to be built, so
    // this pointer joins them afterwards. The callback holds it by reference and offers no
    // completions while it is null.
    Session* current = nullptr;
    std::unique_ptr<LineSource> source = TerminalSource([&current](const std::vector<std::string>& before) {
        return current ? current->Complete(before) : std::vector<std::string>();
    });
    Session session(host, *source, args.session);
    current = &session;
    WriteText(stdout, u8"geo2d-shell: the 2D layer tree on " + ToUtf8(host.WorkspaceDescription()) +
                          u8". Type help for the commands" + (kTabCompletes ? u8", Tab to complete.\n" : u8".\n"));
    int status = session.Run();
    // The session is destroyed before source, being declared later. Clearing the pointer keeps the
    // callback from reaching a session that is gone.
    current = nullptr;
    return status;
}

// The line that shows how far opening a large workspace has come, at a
// terminal only, and only once opening has taken half a second: a quick
// start shows nothing. Written to standard error over itself.
class OpeningProgress {
public:
    // Draws only after 500 ms from the start and at least 100 ms after the last drawing. Calls at
    // 480, 520, 580 and 630 ms draw at 520 and 630. A skipped call leaves m_last alone, so
    // frequent calls cannot put off the next drawing.
    void Show(size_t read, size_t built, size_t total) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point now = Clock::now();
        if (now - m_start < std::chrono::milliseconds(500) || now - m_last < std::chrono::milliseconds(100)) return;
        m_last = now;
        m_bShown = true;
        if (built == 0) std::fprintf(stderr, "\ropening the workspace: %zu of %zu objects read", read, total);
        else std::fprintf(stderr, "\ropening the workspace: %zu of %zu objects read, %zu built", read, total, built);
        // The line ends without a newline, so it is flushed explicitly rather than left to the
        // stream's buffering.
        std::fflush(stderr);
    }
    // Ends the progress line so that what follows starts on a line of its own. Prints nothing if
    // no progress was drawn, and a second call does nothing.
    void Finish() {
        if (m_bShown) std::fputs("\n", stderr);
        m_bShown = false;
    }

private:
    // The half second counts from the construction of this object, which main does shortly before
    // opening the host.
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_last;
    bool m_bShown = false;
};

// --check and --recover: no host, no modules; the report on standard output.
int CheckOrRecover(const Arguments& args) {
    std::string report;
    const geo2d::host::SystemText paths = geo2d::shell::ToCp936OrEscaped;
    // --check wins when both options were given. The report is written whether or not the call
    // succeeded, since on failure it is what tells the reader why.
    bool ok = args.check.empty() ? geo2d::host::RecoverWorkspaceFile(args.recoverFrom, args.recoverTo, &report, paths)
                                 : geo2d::host::CheckWorkspaceFile(args.check, &report, paths);
    geo2d::shell::WriteText(stdout, geo2d::shell::ToUtf8(report));
    return ok ? 0 : 1;
}

// The last word of a closing shell: a module's detach that failed.
void CloseHost(geo2d::host::WorkspaceHost& host) {
    // Failures are only warnings here: they do not change the exit status main has already settled
    // on.
    for (const std::string& failure : host.Close())
        geo2d::shell::WriteText(stderr, "geo2d-shell: warning: " + geo2d::shell::ToUtf8(failure) + "\n");
}

// Why the host did not open, with where to see every problem of a damaged
// workspace and how to save what can be saved.
std::string OpenFailure(const geo2d::host::WorkspaceHost& host, const std::string& error, const std::string& path) {
    std::string text = geo2d::shell::ToUtf8(error);
    // The advice about --check and --recover is added only when the host refused the file as
    // damaged; for other failures the reason stands alone.
    if (!host.RefusedAsDamaged()) return text;
    return text + u8"\n`geo2d-shell --check " + path + u8"` lists every problem; `geo2d-shell --recover " + path +
           u8" NEW` saves what can be placed into a new workspace NEW";
}

}  // namespace

// Exit status 2 stands for a bad command line, 1 for a host that did not open; otherwise it is
// that of CheckOrRecover or RunSession.
int main(int argc, char** argv) {
    geo2d::shell::PrepareTerminal();
    // The arguments as UTF-8, on every platform.
    std::vector<std::string> utf8 = geo2d::shell::Utf8Arguments(argc, argv);
    std::vector<char*> words{argv[0]};
    // The pointers lead into the strings of utf8, which must stay unchanged until ParseArguments
    // has copied what it needs into args.
    for (std::string& word : utf8) words.push_back(&word[0]);
    Arguments args;
    std::string error;
    if (!ParseArguments(static_cast<int>(words.size()), words.data(), &args, &error)) {
        std::fprintf(stderr, "geo2d-shell: %s (--help lists the options)\n", error.c_str());
        return 2;
    }
    // Help comes before every other mode, but after parsing, so a wrong option beside --help is
    // still an error.
    if (args.help) {
        std::fputs(kUsage, stdout);
        geo2d::shell::WriteText(stdout, geo2d::shell::HelpText());
        std::fputs("\n", stdout);
        return 0;
    }
    if (!args.check.empty() || !args.recoverFrom.empty()) return CheckOrRecover(args);
    if (args.examples) {
        std::string examples = ExamplesModulePath();
        // A missing example module is only a warning. When found, it goes to the front of the
        // list, ahead of the modules named with --module.
        if (examples.empty())
            std::fprintf(stderr, "geo2d-shell: warning: the example module is not installed beside the shell; "
                                 "started without it\n");
        else
            args.host.modules.insert(args.host.modules.begin(), examples);
    }
    // Declared before host, so it outlives it: the callback below keeps a reference to this
    // object.
    OpeningProgress progress;
    if (args.script.empty() && geo2d::shell::IsTerminal(stdin) && geo2d::shell::IsTerminal(stderr) && !args.session.quiet)
        args.host.progress = [&progress](size_t read, size_t built, size_t total) { progress.Show(read, built, total); };
    args.host.systemText = geo2d::shell::ToCp936OrEscaped;
    args.host.moduleFolders = geo2d::host::ShellModuleFolders();
    geo2d::host::WorkspaceHost host;
    const bool opened = host.Open(args.host, &error);
    // Called on success and failure alike, before any warning or error is written to the same
    // stream.
    progress.Finish();
    if (!opened) {
        geo2d::shell::WriteText(stderr, "geo2d-shell: " + OpenFailure(host, error, args.host.workspacePath) + "\n");
        // The host is closed after a failed Open too, so detach failures are still reported.
        CloseHost(host);
        return 1;
    }
    for (const std::string& warning : host.StartWarnings())
        geo2d::shell::WriteText(stderr, "geo2d-shell: warning: " + geo2d::shell::ToUtf8(warning) + "\n");
    for (const std::string& warning : geo2d::shell::UnshownWarnings(host.UnshownTypes()))
        geo2d::shell::WriteText(stderr, "geo2d-shell: warning: " + warning + "\n");
    // Kept in a variable so that the host is closed, and its warnings printed, before the program
    // ends.
    const int status = RunSession(host, args);
    CloseHost(host);
    return status;
}
