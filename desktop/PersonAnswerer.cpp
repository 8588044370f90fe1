// The person answers (see PersonAnswerer.h); the waiting is ModalWait's.
#include "PersonAnswerer.h"

#include "ModalWait.h"
#include "platform/mfc/ModalSeam.h"

namespace geo2d::desktop {

class PersonAnswering::Answerer final : public geo2d::mfc::ModalAnswerer {
public:
    Answerer() : m_previous(geo2d::mfc::SetModalAnswerer(this)) {}
    ~Answerer() override { geo2d::mfc::SetModalAnswerer(m_previous); }
    Answerer(const Answerer&) = delete;
    Answerer& operator=(const Answerer&) = delete;

    void RunDialog(geo2d::mfc::RunningDialog& dialog) override {
        WaitWhileOpen(dialog.Handle(), [&dialog] { return dialog.HasEnded(); });
    }

    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override {
        const int unchanged = geo2d::mfc::NoChangeAnswer(request.flags);
        // In memory there is no box to wait on: nothing is changed unasked.
        return request.box ? WaitForButton(request.box, unchanged) : unchanged;
    }

private:
    geo2d::mfc::ModalAnswerer* m_previous;
};

PersonAnswering::PersonAnswering() : m_answerer(std::make_unique<Answerer>()) {}

PersonAnswering::~PersonAnswering() = default;

}  // namespace geo2d::desktop
