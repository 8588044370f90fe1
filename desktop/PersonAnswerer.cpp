// The person answers (see PersonAnswerer.h); the waiting is ModalWait's.
#include "PersonAnswerer.h"

#include "ModalWait.h"

namespace geo2d::desktop {

PersonAnswerer::PersonAnswerer() : m_previous(geo2d::mfc::SetModalAnswerer(this)) {}

PersonAnswerer::~PersonAnswerer() { geo2d::mfc::SetModalAnswerer(m_previous); }

void PersonAnswerer::RunDialog(geo2d::mfc::RunningDialog& dialog) {
    WaitWhileOpen(dialog.Handle(), [&dialog] { return dialog.HasEnded(); });
}

int PersonAnswerer::AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) {
    // In memory there is no box to wait on: nothing is changed unasked.
    if (!request.box) return geo2d::mfc::NoChangeAnswer(request.flags);
    return WaitForButton(request.box, geo2d::mfc::NoChangeAnswer(request.flags));
}

}  // namespace geo2d::desktop
