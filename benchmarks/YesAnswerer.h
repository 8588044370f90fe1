// The answerer of the benchmarks that run commands on a host: the library's
// dialogs and questions answered at once, so that only the commands are
// timed.
#pragma once

#include <string>

#include "platform/mfc/ModalSeam.h"
#include "plugin/Geo2DConstants.h"

namespace geo2d::bench {

// Answers every add dialog with its first row and a new name (n1, n2, ...),
// and every question with Yes. Called on the thread that runs the commands.
class YesAnswerer : public geo2d::mfc::ModalAnswerer {
public:
    void RunDialog(geo2d::mfc::RunningDialog& dialog) override {
        dialog.Perform(geo2d::mfc::DialogAction::ClickRow(0));
        dialog.Perform(geo2d::mfc::DialogAction::Type("n" + std::to_string(++m_nNames)));
        dialog.Perform(geo2d::mfc::DialogAction::Ok());
    }
    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest&) override { return IDYES; }

private:
    long m_nNames = 0;
};

}  // namespace geo2d::bench
