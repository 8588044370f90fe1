// The shell's modal answerer: every dialog and message box of the library
// is drawn on the terminal and answered from the session's next lines
// (click N, type TEXT, ok... for a dialog; yes, no, ok for a message box).
// Once the session has stopped on an error, every question is answered the
// way that changes nothing: dialogs end as cancelled without their handlers,
// message boxes get their no-change answer.
#pragma once

#include "platform/mfc/ModalSeam.h"

namespace geo2d::shell {

class Session;

class ShellAnswerer : public geo2d::mfc::ModalAnswerer {
public:
    explicit ShellAnswerer(Session& session);
    ShellAnswerer(const ShellAnswerer&) = delete;
    ShellAnswerer& operator=(const ShellAnswerer&) = delete;
    ~ShellAnswerer() override;

    void RunDialog(geo2d::mfc::RunningDialog& dialog) override;
    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override;

    // The dialog open now, for Tab completion; null when none.
    const geo2d::mfc::RunningDialog* OpenDialog() const { return m_pDialog; }

private:
    // Reads the next line for what is open; false at the end of the input
    // or when the session stopped.
    bool NextCommand(const std::string& prompt, struct Command* command, const char* what);

    Session& m_session;
    geo2d::mfc::ModalAnswerer* m_pPrevious;
    geo2d::mfc::RunningDialog* m_pDialog = nullptr;
};

}  // namespace geo2d::shell
