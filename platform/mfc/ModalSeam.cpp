// The modal seam's vocabulary: actions, answers, views, and the installed
// answerer.
#include "platform/mfc/ModalSeam.h"

#include <utility>

namespace geo2d::mfc {
namespace {

// Builds dialog actions and puts them into words, looks up controls in a dialog view, and settles
// what a message box returns. The pointer below is the shared state: SetModalAnswerer swaps it,
// and AskForMessageBoxAnswer consults it when it is not null. An answer is accepted only if
// OfferedAnswers lists it for the box's flags; otherwise NoChangeAnswer decides. Nothing here
// deletes the answerer, so it must outlive its time as the installed one.
ModalAnswerer* g_answerer = nullptr;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Id 0 means that no particular control was named: Of("list", 0) gives " of the list" and
// Of("list", 5) gives " of list 5". The leading space lets callers append the result directly.
std::string Of(const char* kind, int id) {
    return id == 0 ? std::string(" of the ") + kind : std::string(" of ") + kind + " " + std::to_string(id);
}

std::string Into(const char* kind, int id) {
    return id == 0 ? std::string(" the ") + kind : std::string(" ") + kind + " " + std::to_string(id);
}

// A row of -1 marks an action without a row; of the factories below, only ClickRow passes one.
DialogAction Make(DialogAction::Kind kind, int controlId = 0, int row = -1, std::string text = std::string()) {
    DialogAction action;
    action.kind = kind;
    action.controlId = controlId;
    action.row = row;
    action.text = std::move(text);
    return action;
}

}  // namespace

const char* ControlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton: return "push button";
        case ControlKind::DefaultPushButton: return "default push button";
        case ControlKind::GroupBox: return "group box";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::Static: return "static text";
        case ControlKind::Edit: return "edit box";
        case ControlKind::ListView: return "list view";
        case ControlKind::Other: return "control";
    }
    // Reached only by a value outside the listed kinds. As the switch has no default, a compiler
    // can warn when a new kind is left without a name.
    return "control";
}

// Returns the first match in the order of controls, or null if there is none. The pointer refers
// to an element of this view, so it must not be used after the view is gone or its controls
// change.
const ControlView* DialogView::Find(int id) const {
    for (const ControlView& control : controls)
        if (control.id == id) return &control;
    return nullptr;
}

const ControlView* DialogView::First(ControlKind kind) const {
    for (const ControlView& control : controls)
        if (control.kind == kind) return &control;
    return nullptr;
}

DialogAction DialogAction::ClickRow(int row, int listId) { return Make(Kind::ClickRow, listId, row); }
DialogAction DialogAction::ClickBelowRows(int listId) { return Make(Kind::ClickBelowRows, listId); }
DialogAction DialogAction::ArrowUp(int listId) { return Make(Kind::ArrowUp, listId); }
DialogAction DialogAction::ArrowDown(int listId) { return Make(Kind::ArrowDown, listId); }
DialogAction DialogAction::Type(std::string text, int editId) { return Make(Kind::Type, editId, -1, std::move(text)); }
DialogAction DialogAction::Clear(int editId) { return Make(Kind::Clear, editId); }
DialogAction DialogAction::ClickButton(int buttonId) { return Make(Kind::ClickButton, buttonId); }
// Ok and Cancel carry their button ids, while Enter and Escape leave the id at 0, so the kind is
// what tells the key from the button.
DialogAction DialogAction::Ok() { return Make(Kind::Ok, IDOK); }
DialogAction DialogAction::Enter() { return Make(Kind::Enter); }
DialogAction DialogAction::Cancel() { return Make(Kind::Cancel, IDCANCEL); }
DialogAction DialogAction::Escape() { return Make(Kind::Escape); }
DialogAction DialogAction::CloseBox() { return Make(Kind::CloseBox); }

std::string DialogAction::Describe() const {
    switch (kind) {
        case Kind::ClickRow: return "click row " + std::to_string(row) + Of("list", controlId);
        case Kind::ClickBelowRows: return "click below the rows" + Of("list", controlId);
        case Kind::ArrowUp: return "press the up arrow in" + Into("list", controlId);
        case Kind::ArrowDown: return "press the down arrow in" + Into("list", controlId);
        // Type("12", 0) reads: type "12" into the edit box. With id 7 the ending becomes "into
        // edit box 7".
        case Kind::Type: return "type " + Quoted(text) + " into" + Into("edit box", controlId);
        case Kind::Clear: return "clear" + Into("edit box", controlId);
        case Kind::ClickButton: return "click button " + std::to_string(controlId);
        case Kind::Ok: return "press OK";
        case Kind::Enter: return "press Enter";
        case Kind::Cancel: return "press Cancel";
        case Kind::Escape: return "press Esc";
        case Kind::CloseBox: return "click the close box";
    }
    return "act";
}

std::vector<int> OfferedAnswers(UINT flags) {
    // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONQUESTION is still
    // treated as MB_YESNO. MB_OK and unlisted types take the default.
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// Each result must also be in the OfferedAnswers list for the same flags, because
// AskForMessageBoxAnswer returns it without checking. MB_YESNO has no cancel button, so it gives
// IDNO.
int NoChangeAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_YESNO: return IDNO;
        default: return IDOK;
    }
}

int AskForMessageBoxAnswer(const MessageBoxRequest& request) {
    int fallback = NoChangeAnswer(request.flags);
    if (!g_answerer) return fallback;
    int answer = g_answerer->AnswerMessageBox(request);
    // For an MB_YESNO box, an answer of IDCANCEL matches neither IDYES nor IDNO, so the caller
    // gets IDNO.
    for (int offered : OfferedAnswers(request.flags))
        if (offered == answer) return answer;
    return fallback;
}

std::string AnswerName(int answer) {
    switch (answer) {
        case IDOK: return "IDOK";
        case IDCANCEL: return "IDCANCEL";
        case IDABORT: return "IDABORT";
        case IDRETRY: return "IDRETRY";
        case IDIGNORE: return "IDIGNORE";
        case IDYES: return "IDYES";
        case IDNO: return "IDNO";
        default: return "answer " + std::to_string(answer);
    }
}

ModalAnswerer::~ModalAnswerer() = default;

// Returns the answerer that was installed before, so a caller can put it back when done. Passing
// null uninstalls the current one, and message boxes then get the NoChangeAnswer result.
ModalAnswerer* SetModalAnswerer(ModalAnswerer* answerer) {
    ModalAnswerer* previous = g_answerer;
    g_answerer = answerer;
    return previous;
}

ModalAnswerer* GetModalAnswerer() { return g_answerer; }

}  // namespace geo2d::mfc
