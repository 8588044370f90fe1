// Dialogs and message boxes drawn on the terminal. A dialog is laid out
// from its template: each control at its own position, a dialog unit being a
// quarter of a cell across and an eighth of a cell down (the platform's own
// measure of a character), so the drawing keeps the template's arrangement:
// caption, labels, the type list with its two columns and numbered rows, the
// name box and the buttons. Texts come in CP936 and leave in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/ModalSeam.h"

namespace geo2d::shell {

// chosenRow: the list row (from 0) a click last chose, marked `*`; the
// list's highlight, which the arrow keys move, is marked `>`. -1: none.
std::string DrawDialog(const geo2d::mfc::DialogView& view, int chosenRow = -1);

// The caption of a button answer: IDYES "是(Y)", IDNO "否(N)", IDOK "确定"...
std::string AnswerCaption(int answer);
// The word of the grammar that gives the answer: "yes", "no", "ok"...
std::string AnswerWord(int answer);

std::string DrawMessageBox(const geo2d::mfc::MessageBoxRequest& request);

}  // namespace geo2d::shell
