// The desktop host's modal answerer: the person at the window answers. The
// platform hands every dialog and message box to the installed answerer
// from inside its modal loop and ends a dialog the answerer leaves open, so
// this one keeps the loop running (the thread's messages, the dialog
// manager's keys) until the person has ended the dialog or pressed a
// button of the box.
//
// Installed for the life of the program on its user-interface thread; tests
// install their scripted answerer over it.
#pragma once

#include "platform/mfc/ModalSeam.h"

namespace geo2d::desktop {

class PersonAnswerer final : public geo2d::mfc::ModalAnswerer {
public:
    PersonAnswerer();
    ~PersonAnswerer() override;
    PersonAnswerer(const PersonAnswerer&) = delete;
    PersonAnswerer& operator=(const PersonAnswerer&) = delete;

    void RunDialog(geo2d::mfc::RunningDialog& dialog) override;
    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override;

private:
    geo2d::mfc::ModalAnswerer* m_previous;
};

}  // namespace geo2d::desktop
