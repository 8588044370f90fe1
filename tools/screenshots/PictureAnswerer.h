// PictureAnswerer: the modal seam's answerer of the picture programs. Each
// dialog or message box that opens takes the next expected shot: the
// actions that fill a dialog in as a person would, a picture of it, then
// the actions that end it (or a box's answer). What to capture and how to
// report a failed step is the program's own: the dialog pictures capture
// the dialog alone, the desktop's the whole screen around its window.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/ModalSeam.h"

struct Shot {
    bool isDialog = true;
    std::vector<geo2d::mfc::DialogAction> before;  // dialogs: before the picture
    std::string picture;                           // file name without extension; empty: none
    std::vector<geo2d::mfc::DialogAction> after;   // dialogs: after it, ending the dialog
    int answer = IDOK;                             // message boxes
};

Shot DialogShot(std::vector<geo2d::mfc::DialogAction> before, std::string picture,
                std::vector<geo2d::mfc::DialogAction> after);
Shot BoxShot(std::string picture, int answer);

class PictureAnswerer final : public geo2d::mfc::ModalAnswerer {
public:
    // save(window, picture): the dialog's or box's window and the picture's
    // name; fail(what): a step that did not happen.
    using Saver = std::function<void(HWND window, const std::string& picture)>;
    using Failure = std::function<void(const std::string& what)>;

    PictureAnswerer(Saver save, Failure fail);
    ~PictureAnswerer() override;
    PictureAnswerer(const PictureAnswerer&) = delete;
    PictureAnswerer& operator=(const PictureAnswerer&) = delete;

    void Expect(Shot shot) { m_shots.push_back(std::move(shot)); }
    bool Done() const { return m_shots.empty(); }

    void RunDialog(geo2d::mfc::RunningDialog& dialog) override;
    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest& request) override;

private:
    bool Next(bool isDialog, const std::string& what, Shot* shot);
    void Check(bool done, const std::string& what) const;

    Saver m_save;
    Failure m_fail;
    std::deque<Shot> m_shots;
    geo2d::mfc::ModalAnswerer* m_previous;
};
