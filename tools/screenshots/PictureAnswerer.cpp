// The picture programs' answerer: see PictureAnswerer.h.
#include "PictureAnswerer.h"

#include <utility>

using geo2d::mfc::DialogAction;

// Answers modal dialogs and message boxes from a queue of shots, saving a picture of each window
// that has a picture name. While a PictureAnswerer exists it is the installed modal answerer; each
// window that opens takes the front shot through Next, and mismatches and failed actions go to the
// failure callback.
Shot DialogShot(std::vector<DialogAction> before, std::string picture, std::vector<DialogAction> after) {
    Shot shot;
    shot.before = std::move(before);
    shot.picture = std::move(picture);
    shot.after = std::move(after);
    return shot;
}

Shot BoxShot(std::string picture, int answer) {
    Shot shot;
    shot.isDialog = false;
    shot.picture = std::move(picture);
    shot.answer = answer;
    return shot;
}

PictureAnswerer::PictureAnswerer(Saver save, Failure fail)
    : m_save(std::move(save)), m_fail(std::move(fail)), m_previous(geo2d::mfc::SetModalAnswerer(this)) {}

// Puts back the answerer that was installed before, so nested ones must end in reverse order.
PictureAnswerer::~PictureAnswerer() { geo2d::mfc::SetModalAnswerer(m_previous); }

void PictureAnswerer::RunDialog(geo2d::mfc::RunningDialog& dialog) {
    Shot shot;
    if (!Next(true, "dialog " + std::to_string(dialog.TemplateId()), &shot)) {
        // Cancelled so that an unexpected dialog does not stay open.
        dialog.Perform(DialogAction::Cancel());
        return;
    }
    for (const DialogAction& action : shot.before) Check(dialog.Perform(action).done, action.Describe());
    if (!shot.picture.empty()) m_save(dialog.Handle(), shot.picture);
    // Tested before each action, since one such as Ok may already have ended the dialog.
    for (const DialogAction& action : shot.after)
        if (!dialog.HasEnded()) Check(dialog.Perform(action).done, action.Describe());
}

int PictureAnswerer::AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) {
    Shot shot;
    if (!Next(false, "message box " + request.text, &shot)) return geo2d::mfc::NoChangeAnswer(request.flags);
    if (!shot.picture.empty()) m_save(request.box, shot.picture);
    return shot.answer;
}

// The next shot, when it is of the kind that opened; a failure otherwise.
bool PictureAnswerer::Next(bool isDialog, const std::string& what, Shot* shot) {
    // A shot of the other kind stays at the front of the queue for a later window.
    const bool expected = !m_shots.empty() && m_shots.front().isDialog == isDialog;
    Check(expected, "an unexpected " + what);
    if (!expected) return false;
    *shot = std::move(m_shots.front());
    m_shots.pop_front();
    return true;
}

void PictureAnswerer::Check(bool done, const std::string& what) const {
    if (!done) m_fail(what);
}
