// The scripted answerer: expectations consumed in the order the dialogs and
// message boxes open, failures kept as texts.
#include "platform/mfc/ScriptedModalAnswerer.h"

#include <cstdio>
#include <utility>

namespace geo2d::mfc {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DialogName(UINT id, const std::string& caption) {
    return "dialog " + std::to_string(id) + " " + Quoted(caption);
}

// The flags are printed in hex, so MB_YESNO | MB_ICONQUESTION reads "flags 0x24".
std::string BoxName(const MessageBoxRequest& request) {
    return "message box " + Quoted(request.text) + " (caption " + Quoted(request.caption) + ", flags 0x" +
           [](UINT flags) {
               char hex[16];
               std::snprintf(hex, sizeof hex, "%X", flags);
               return std::string(hex);
           }(request.flags) + ")";
}

}  // namespace

// The header's action shorthands all end here. Returning the script itself is what lets calls be
// chained.
ScriptedModalAnswerer::DialogScript& ScriptedModalAnswerer::DialogScript::Then(DialogAction action) {
    Step step;
    step.action = std::move(action);
    m_steps.push_back(std::move(step));
    return *this;
}

ScriptedModalAnswerer::DialogScript& ScriptedModalAnswerer::DialogScript::Inspect(
    std::function<void(const DialogView&)> look) {
    Step step;
    // Steps are actions by default; clearing this makes RunDialog call look instead of performing
    // an action.
    step.isAction = false;
    step.look = std::move(look);
    m_steps.push_back(std::move(step));
    return *this;
}

ScriptedModalAnswerer::DialogScript& ScriptedModalAnswerer::DialogScript::Capture(DialogView* out) {
    // Only the pointer is kept, so *out must still exist when the dialog runs, not just while the
    // script is written.
    return Inspect([out](const DialogView& view) { *out = view; });
}

ScriptedModalAnswerer::MessageBoxScript& ScriptedModalAnswerer::MessageBoxScript::WithText(std::string text) {
    // A separate switch, not a special value, says whether to compare. An empty text, or MB_OK
    // whose value is 0, can thus be demanded too.
    m_checkText = true;
    m_text = std::move(text);
    return *this;
}

ScriptedModalAnswerer::MessageBoxScript& ScriptedModalAnswerer::MessageBoxScript::WithCaption(std::string caption) {
    m_checkCaption = true;
    m_caption = std::move(caption);
    return *this;
}

ScriptedModalAnswerer::MessageBoxScript& ScriptedModalAnswerer::MessageBoxScript::WithFlags(UINT flags) {
    m_checkFlags = true;
    m_flags = flags;
    return *this;
}

ScriptedModalAnswerer::ScriptedModalAnswerer() : m_previous(SetModalAnswerer(this)) {}

ScriptedModalAnswerer::~ScriptedModalAnswerer() {
    // If another answerer has been installed since, it is left in place.
    if (GetModalAnswerer() == this) SetModalAnswerer(m_previous);
}

ScriptedModalAnswerer::DialogScript& ScriptedModalAnswerer::ExpectDialog(UINT templateId) {
    // Each expectation is its own heap object, so the returned reference survives growth of the
    // queue and the later move to m_met.
    auto expectation = std::make_unique<Expectation>();
    expectation->isDialog = true;
    expectation->templateId = templateId;
    m_queue.push_back(std::move(expectation));
    return m_queue.back()->dialog;
}

ScriptedModalAnswerer::MessageBoxScript& ScriptedModalAnswerer::ExpectMessageBox(int answer) {
    auto expectation = std::make_unique<Expectation>();
    expectation->isDialog = false;
    expectation->box.m_answer = answer;
    m_queue.push_back(std::move(expectation));
    return m_queue.back()->box;
}

// Shared by Report and by the failures for something unexpected. Caption and flags are not
// mentioned, even when they will be checked.
std::string ScriptedModalAnswerer::DescribeExpectation(const Expectation& expectation) {
    if (expectation.isDialog) return "dialog " + std::to_string(expectation.templateId);
    const MessageBoxScript& box = expectation.box;
    std::string text = "message box answered " + AnswerName(box.m_answer);
    if (box.m_checkText) text += " with text " + Quoted(box.m_text);
    return text;
}

void ScriptedModalAnswerer::Fail(std::string failure) {
    // Stored before the handler is called, so a handler that asks for Failures already finds this
    // one.
    m_failures.push_back(failure);
    if (m_onFailure) m_onFailure(m_failures.back());
}

std::string ScriptedModalAnswerer::Report() const {
    std::string report;
    for (const std::string& failure : m_failures) report += failure + "\n";
    for (const auto& expectation : m_queue) report += "expected " + DescribeExpectation(*expectation) + ", which never opened\n";
    return report;
}

void ScriptedModalAnswerer::SetFailureHandler(std::function<void(const std::string&)> handler) {
    m_onFailure = std::move(handler);
}

// The failure handler and the installation stay. Scripts handed out earlier are destroyed with
// m_queue and m_met, so references to them must not be used afterwards.
void ScriptedModalAnswerer::Reset() {
    m_queue.clear();
    m_met.clear();
    m_messageBoxes.clear();
    m_dialogs.clear();
    m_failures.clear();
}

void ScriptedModalAnswerer::RunDialog(RunningDialog& dialog) {
    // Dialogs opened by this one's actions record themselves meanwhile, so
    // the record is addressed by index.
    size_t index = m_dialogs.size();
    m_dialogs.emplace_back();
    m_dialogs[index].templateId = dialog.TemplateId();
    m_dialogs[index].opened = dialog.View();
    std::string name = DialogName(dialog.TemplateId(), m_dialogs[index].opened.caption);

    // Only the head of the queue is compared. On a mismatch it is not removed, so a later dialog
    // can still meet it, or Report lists it as never opened.
    if (m_queue.empty() || !m_queue.front()->isDialog || m_queue.front()->templateId != dialog.TemplateId()) {
        Fail("unexpected " + name + (m_queue.empty() ? std::string(" (nothing was expected)")
                                                      : "; expected " + DescribeExpectation(*m_queue.front())) +
             "; it was cancelled");
        m_dialogs[index].closed = m_dialogs[index].opened;
        m_dialogs[index].result = IDCANCEL;
        return;
    }
    // Taken off the queue before any step runs, because a step may open another dialog or message
    // box that must match the next expectation. The script reference stays good even if m_met
    // grows meanwhile, as only the owning pointers move.
    m_met.push_back(std::move(m_queue.front()));
    m_queue.pop_front();
    const DialogScript& script = m_met.back()->dialog;
    m_dialogs[index].expected = true;

    bool refused = false;
    for (size_t step = 0; step < script.m_steps.size() && !refused; ++step) {
        const DialogScript::Step& s = script.m_steps[step];
        // Looking is handled before the HasEnded test, so an Inspect or Capture placed after Ok
        // still runs on the ended dialog.
        if (!s.isAction) {
            s.look(dialog.View());
            continue;
        }
        // Steps are numbered from 1 and looks count too: in Escape().Type("abc") the typing is
        // step 2.
        std::string what = "step " + std::to_string(step + 1) + " (" + s.action.Describe() + ")";
        if (dialog.HasEnded()) {
            Fail(name + " ended before " + what + "; the rest of its script did not run");
            // The dialog has ended, so the check after the loop stays silent and the script yields
            // one failure here, not two.
            break;
        }
        ActionResult result = dialog.Perform(s.action);
        if (!result.done) {
            Fail(name + ", " + what + ": " + result.problem + "; the rest of its script did not run" +
                 (dialog.HasEnded() ? "" : " and it was cancelled"));
            // Stops the loop and also suppresses the "still open" failure below, since this
            // message already tells of the cancelling.
            refused = true;
        }
    }
    if (!dialog.HasEnded() && !refused) Fail(name + " was still open after its script; it was cancelled");
    m_dialogs[index].closed = dialog.View();
    // A dialog still open here is recorded as cancelled.
    m_dialogs[index].result = dialog.HasEnded() ? dialog.Result() : IDCANCEL;
}

int ScriptedModalAnswerer::AnswerMessageBox(const MessageBoxRequest& request) {
    MessageBoxRecord record;
    record.owner = request.owner;
    record.text = request.text;
    record.caption = request.caption;
    record.flags = request.flags;
    // The fallback, replaced only when the scripted answer proves to be one the box offers. For
    // MB_YESNO it is IDNO.
    record.answer = NoChangeAnswer(request.flags);
    std::string name = BoxName(request);

    // Any message box meets an expected one; text, caption and flags do not take part in the
    // matching. As in RunDialog, a dialog at the head stays queued.
    if (m_queue.empty() || m_queue.front()->isDialog) {
        Fail("unexpected " + name + (m_queue.empty() ? std::string(" (nothing was expected)")
                                                      : "; expected " + DescribeExpectation(*m_queue.front())) +
             "; it was answered " + AnswerName(record.answer));
        m_messageBoxes.push_back(record);
        return record.answer;
    }
    m_met.push_back(std::move(m_queue.front()));
    m_queue.pop_front();
    const MessageBoxScript& box = m_met.back()->box;
    record.expected = true;
    // The three checks are independent: one box can add several failures, and a difference does
    // not change the answer given.
    if (box.m_checkText && box.m_text != request.text) Fail(name + ": expected the text " + Quoted(box.m_text));
    if (box.m_checkCaption && box.m_caption != request.caption) Fail(name + ": expected the caption " + Quoted(box.m_caption));
    if (box.m_checkFlags && box.m_flags != request.flags) {
        // A copy of the request with only the flags replaced, so the wanted flags are printed in
        // the same form as the actual ones.
        MessageBoxRequest wanted = request;
        wanted.flags = box.m_flags;
        Fail(name + ": expected the flags of " + BoxName(wanted));
    }
    bool offered = false;
    // Scripting IDYES for an MB_OK box leaves offered false: a failure is recorded and the box
    // gets IDOK.
    for (int answer : OfferedAnswers(request.flags)) offered = offered || answer == box.m_answer;
    if (offered) record.answer = box.m_answer;
    else Fail(name + " cannot be answered " + AnswerName(box.m_answer) + "; it was answered " + AnswerName(record.answer));
    m_messageBoxes.push_back(record);
    return record.answer;
}

}  // namespace geo2d::mfc
