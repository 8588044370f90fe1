// The shell's modal answerer; see ShellAnswerer.h.
#include "ShellAnswerer.h"

#include <algorithm>

#include "DialogAnswers.h"
#include "DialogPrinter.h"
#include "Session.h"
#include "TextCodec.h"

namespace geo2d::shell {
namespace {

using geo2d::mfc::DialogAction;

const char* const kDialogHelp =
    u8"the dialog takes: click N (row N as shown), click none (the empty area below the rows),\n"
    u8"key up | key down (moves the highlight only), type TEXT, clear, ok, enter, cancel, esc, close\n";

}  // namespace

// Installing this answerer hands back the one before it, which the destructor puts in place again;
// nested answerers must therefore be destroyed in the reverse order of their creation.
ShellAnswerer::ShellAnswerer(Session& session)
    : m_session(session), m_pPrevious(geo2d::mfc::SetModalAnswerer(this)) {}

ShellAnswerer::~ShellAnswerer() { geo2d::mfc::SetModalAnswerer(m_pPrevious); }

// Loops until a line parses and fits the current context, so callers see only commands meant for
// what is open. A refused line is reported through Fail and the loop turns again; the check at its
// top then ends it if that error stopped the session.
bool ShellAnswerer::NextCommand(const std::string& prompt, Command* command, const char* what) {
    for (;;) {
        if (m_session.Stopped()) return false;
        m_session.Flush();
        std::string line, error;
        if (!m_session.Source().ReadLine(prompt, &line)) {
            // At a terminal, the end of input (Ctrl-D) dismisses what is open.
            if (!m_session.Source().Interactive())
                m_session.Fail(std::string(u8"the script ended while ") + what + u8" is open");
            return false;
        }
        // The order matters: FitsContext looks at the command that ParseCommand has just filled
        // in, and whichever of them refuses leaves its reason in error.
        if (!ParseCommand(line, command, &error) || !FitsContext(*command, m_session.CurrentContext(), &error)) {
            m_session.Fail(error);
            continue;
        }
        if (command->verb == Verb::None) continue;
        return true;
    }
}

void ShellAnswerer::RunDialog(geo2d::mfc::RunningDialog& dialog) {
    if (m_session.Stopped()) return;
    // Performing an action can open another dialog or message box, which comes back into this
    // object before Perform returns. The outer context and dialog are kept here and restored at
    // the end, so completion matches what is open again.
    Context outer = m_session.CurrentContext();
    geo2d::mfc::RunningDialog* outerDialog = m_pDialog;
    m_pDialog = &dialog;
    std::string caption = ToUtf8(dialog.View().caption);
    // The first drawing depends on quiet alone; later rounds draw again only for an interactive
    // source, so a script gets the dialog once.
    bool draw = !m_session.Quiet();
    // The row a click chose: the dialog takes its type from a click alone.
    int chosenRow = -1;
    while (!dialog.HasEnded()) {
        m_session.SetContext(Context::Dialog);
        if (draw) {
            m_session.Write(DrawDialog(dialog.View(), chosenRow));
            if (m_session.Source().Interactive())
                m_session.Write(u8"(* the chosen row, which ok takes; > the highlight, which key up and key down move "
                                u8"without choosing; click N chooses row N; help lists what the dialog takes)\n");
        }
        draw = m_session.Source().Interactive() && !m_session.Quiet();
        Command command;
        std::string what = u8"the dialog \"" + caption + "\"";
        // Leaves without performing any action, so neither ok nor cancel is sent to the dialog
        // from here.
        if (!NextCommand("[" + caption + "] > ", &command, what.c_str())) break;
        if (command.verb == Verb::Help) {
            m_session.Write(kDialogHelp);
            continue;
        }
        std::string refused;
        if (command.verb == Verb::Click && !RowIsThere(dialog, command.row, &refused)) {
            m_session.Fail(u8"the dialog \"" + caption + u8"\" cannot do that: " + refused);
            if (m_session.Stopped()) break;
            continue;
        }
        DialogAction action;
        DialogActionFor(command, &action);
        geo2d::mfc::ActionResult result = dialog.Perform(action);
        // Rows are typed from 1 and kept from 0: "click 2" stores 1. A following "key up" leaves
        // it at 1, so the mark stays on the second row while the highlight moves.
        if (result.done && command.verb == Verb::Click) chosenRow = command.row - 1;
        if (result.done && command.verb == Verb::ClickNone) chosenRow = -1;
        if (!result.done) m_session.Fail(u8"the dialog \"" + caption + u8"\" cannot do that: " + ToUtf8(result.problem));
        // Checked after success too, since a question opened during Perform may have stopped the
        // session.
        if (m_session.Stopped()) break;
    }
    m_pDialog = outerDialog;
    m_session.SetContext(outer);
}

int ShellAnswerer::AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) {
    // Worked out first because it is the result whenever no offered answer arrives: session
    // already stopped, input ended, or an error that stops it.
    int unchanged = geo2d::mfc::NoChangeAnswer(request.flags);
    if (m_session.Stopped()) return unchanged;
    std::vector<int> offered = geo2d::mfc::OfferedAnswers(request.flags);
    Context outer = m_session.CurrentContext();
    m_session.SetContext(Context::MessageBox);
    if (!m_session.Quiet()) m_session.Write(DrawMessageBox(request));
    int answer = unchanged;
    std::string words;
    for (int offer : offered) words += (words.empty() ? "" : ", ") + AnswerWord(offer);
    std::string caption = ToUtf8(request.caption);
    std::string what = u8"the message box \"" + caption + "\"";
    Command command;
    while (NextCommand("[" + caption + "] " + words + " > ", &command, what.c_str())) {
        if (command.verb == Verb::Help) {
            m_session.Write(u8"the message box takes: " + words + "\n");
            continue;
        }
        int wanted = MessageBoxAnswerFor(command.verb);
        // Only an offered answer ends the loop. With yes and no offered, "ok" is reported and the
        // next line is read, unless that report stopped the session.
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) {
            answer = wanted;
            break;
        }
        m_session.Fail(u8"the message box \"" + caption + u8"\" offers " + words + u8", not " + AnswerWord(wanted));
    }
    m_session.SetContext(outer);
    return answer;
}

}  // namespace geo2d::shell
