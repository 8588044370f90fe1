// The answerer of tests: a queue of the dialogs and message boxes a test
// expects, in the order they open, each with what the user does. The test
// fills the queue before the action that opens them, then checks that
// everything came as expected:
//
//   geo2d::mfc::ScriptedModalAnswerer answerer;        // installs itself
//   answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG)
//       .ClickRow(0).Type("roads").Ok();
//   answerer.ExpectMessageBox(IDOK).WithCaption("提示!");  // opened by that Ok
//   ... the action ...
//   EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
//
// A dialog or message box that opens when the queue's head is something
// else is unexpected: it is recorded as a failure and answered as if no
// answerer were installed (the dialog cancelled, the box NoChangeAnswer).
// An expectation still queued at the end is a failure too. Failures are
// plain texts (no test framework involved); SetFailureHandler also reports
// each one as it happens. No timers, no threads: the platform calls the
// answerer from inside each dialog's modal loop, and on Windows for each
// message box once the box is up, so the same script drives windows in
// memory and real ones.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/ModalSeam.h"

namespace geo2d::mfc {

class WINUSERAPI ScriptedModalAnswerer : public ModalAnswerer {
public:
    // The steps of one expected dialog, run in order once it is open.
    class WINUSERAPI DialogScript {
    public:
        DialogScript& Then(DialogAction action);
        DialogScript& ClickRow(int row, int listId = 0) { return Then(DialogAction::ClickRow(row, listId)); }
        DialogScript& ClickBelowRows(int listId = 0) { return Then(DialogAction::ClickBelowRows(listId)); }
        DialogScript& ArrowUp(int listId = 0) { return Then(DialogAction::ArrowUp(listId)); }
        DialogScript& ArrowDown(int listId = 0) { return Then(DialogAction::ArrowDown(listId)); }
        DialogScript& Type(std::string text, int editId = 0) { return Then(DialogAction::Type(std::move(text), editId)); }
        DialogScript& Clear(int editId = 0) { return Then(DialogAction::Clear(editId)); }
        DialogScript& ClickButton(int buttonId) { return Then(DialogAction::ClickButton(buttonId)); }
        DialogScript& Ok() { return Then(DialogAction::Ok()); }
        DialogScript& Enter() { return Then(DialogAction::Enter()); }
        DialogScript& Cancel() { return Then(DialogAction::Cancel()); }
        DialogScript& Escape() { return Then(DialogAction::Escape()); }
        DialogScript& CloseBox() { return Then(DialogAction::CloseBox()); }
        // Runs look on what the dialog shows at this point of the script.
        DialogScript& Inspect(std::function<void(const DialogView&)> look);
        // Copies what the dialog shows at this point into *out.
        DialogScript& Capture(DialogView* out);

    private:
        friend class ScriptedModalAnswerer;
        struct Step {
            bool isAction = true;
            DialogAction action;
            std::function<void(const DialogView&)> look;
        };
        std::vector<Step> m_steps;
    };

    // What an expected message box must show; unchecked fields match anything.
    class WINUSERAPI MessageBoxScript {
    public:
        MessageBoxScript& WithText(std::string text);
        MessageBoxScript& WithCaption(std::string caption);
        MessageBoxScript& WithFlags(UINT flags);

    private:
        friend class ScriptedModalAnswerer;
        int m_answer = IDOK;
        bool m_checkText = false, m_checkCaption = false, m_checkFlags = false;
        std::string m_text, m_caption;
        UINT m_flags = 0;
    };

    struct MessageBoxRecord {
        HWND owner = nullptr;
        std::string text;
        std::string caption;
        UINT flags = 0;
        int answer = 0;
        bool expected = false;  // false: it opened unexpected and got NoChangeAnswer
    };

    struct DialogRecord {
        UINT templateId = 0;
        DialogView opened;  // right after OnInitDialog
        DialogView closed;  // after the last step (or when it was cancelled unexpected)
        INT_PTR result = 0;
        bool expected = false;
    };

    // Installs itself as the process's answerer; the destructor puts the
    // previous one back.
    ScriptedModalAnswerer();
    ~ScriptedModalAnswerer() override;
    ScriptedModalAnswerer(const ScriptedModalAnswerer&) = delete;
    ScriptedModalAnswerer& operator=(const ScriptedModalAnswerer&) = delete;

    // Queues a dialog built from template templateId; the returned script
    // stays valid for the answerer's life.
    DialogScript& ExpectDialog(UINT templateId);
    // Queues a message box answered with answer (IDYES, IDNO, IDOK...).
    MessageBoxScript& ExpectMessageBox(int answer);

    // Every message box and dialog that opened, in order.
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
    const std::vector<DialogRecord>& Dialogs() const { return m_dialogs; }
    // Failures so far, in order.
    const std::vector<std::string>& Failures() const { return m_failures; }
    // Expectations not met yet.
    std::size_t Pending() const { return m_queue.size(); }
    // True when nothing failed and nothing is left in the queue.
    bool Satisfied() const { return m_failures.empty() && m_queue.empty(); }
    // Every failure and every expectation still queued, one per line; ""
    // when Satisfied.
    std::string Report() const;
    // Called with each failure as it is recorded (e.g. to add a test failure).
    void SetFailureHandler(std::function<void(const std::string&)> handler);
    // Forgets the queue, the records and the failures.
    void Reset();

    void RunDialog(RunningDialog& dialog) override;
    int AnswerMessageBox(const MessageBoxRequest& request) override;

private:
    struct Expectation {
        bool isDialog = true;
        UINT templateId = 0;
        DialogScript dialog;
        MessageBoxScript box;
    };

    void Fail(std::string failure);
    static std::string DescribeExpectation(const Expectation& expectation);

    std::deque<std::unique_ptr<Expectation>> m_queue;
    // Met expectations stay alive, so that scripts handed out stay valid.
    std::vector<std::unique_ptr<Expectation>> m_met;
    std::vector<MessageBoxRecord> m_messageBoxes;
    std::vector<DialogRecord> m_dialogs;
    std::vector<std::string> m_failures;
    std::function<void(const std::string&)> m_onFailure;
    ModalAnswerer* m_previous;
};

}  // namespace geo2d::mfc
