// What a line of the shell does to the dialog or message box that is open:
// the dialog action a command stands for, the check that a clicked row is
// there (rows numbered from 1, as typed), and the answer to a message box.
// The shell's answerer uses them; so does the fuzz target of the answering.
#pragma once

#include <string>

#include "CommandLine.h"
#include "platform/mfc/ModalSeam.h"

namespace geo2d::shell {

// The action of a dialog command; false for a command that is none.
bool DialogActionFor(const Command& command, geo2d::mfc::DialogAction* action);

// True when row (from 1) is a row of the dialog's list, or the dialog has
// no list; else false with why in *refused ("the list has 3 rows; there is
// no row 4", "the list has no rows").
bool RowIsThere(const geo2d::mfc::RunningDialog& dialog, int row, std::string* refused);

// IDYES, IDNO or IDOK for yes, no and ok.
int MessageBoxAnswerFor(Verb verb);

}  // namespace geo2d::shell
