// Dialog commands as dialog actions; see DialogAnswers.h.
#include "DialogAnswers.h"

namespace geo2d::shell {

using geo2d::mfc::DialogAction;

// Returns false and leaves *action alone for verbs that are no dialog action, such as Help, None
// or Yes.
bool DialogActionFor(const Command& command, DialogAction* action) {
    switch (command.verb) {
    // The user's row 1 is index 0. The upper end is not checked here, so RowIsThere has to be
    // asked with the unshifted row first.
    case Verb::Click: *action = DialogAction::ClickRow(command.row - 1); return true;
    case Verb::ClickNone: *action = DialogAction::ClickBelowRows(); return true;
    case Verb::KeyUp: *action = DialogAction::ArrowUp(); return true;
    case Verb::KeyDown: *action = DialogAction::ArrowDown(); return true;
    case Verb::Type: *action = DialogAction::Type(command.text); return true;
    case Verb::Clear: *action = DialogAction::Clear(); return true;
    case Verb::Ok: *action = DialogAction::Ok(); return true;
    case Verb::Enter: *action = DialogAction::Enter(); return true;
    case Verb::Cancel: *action = DialogAction::Cancel(); return true;
    case Verb::Esc: *action = DialogAction::Escape(); return true;
    case Verb::Close: *action = DialogAction::CloseBox(); return true;
    default: return false;
    }
}

// The platform counts rows from 0, so its own refusal would name the wrong
// row: the shell checks first, in the user's numbers.
bool RowIsThere(const geo2d::mfc::RunningDialog& dialog, int row, std::string* refused) {
    const geo2d::mfc::DialogView view = dialog.View();
    const geo2d::mfc::ControlView* list = view.First(geo2d::mfc::ControlKind::ListView);
    // Without a list there is no row count to compare with, so nothing is refused here.
    if (list == nullptr) return true;
    const size_t rows = list->list.rows.size();
    // The test for 1 comes first because a row of 0 would pass the comparison with the size.
    if (row >= 1 && static_cast<size_t>(row) <= rows) return true;
    // With one row, "click 4" gives "the list has 1 row; there is no row 4".
    if (rows == 0)
        *refused = u8"the list has no rows";
    else
        *refused = u8"the list has " + std::to_string(rows) + (rows == 1 ? u8" row" : u8" rows") +
                   u8"; there is no row " + std::to_string(row);
    return false;
}

// Everything except Yes and No becomes IDOK, including Help and None, which FitsContext also lets
// through at a message box. The caller has to deal with those two first, or they would press OK.
int MessageBoxAnswerFor(Verb verb) { return verb == Verb::Yes ? IDYES : verb == Verb::No ? IDNO : IDOK; }

}  // namespace geo2d::shell
