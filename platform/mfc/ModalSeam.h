// The modal seam: the one interface through which every modal dialog loop
// and every message box of the process is answered. A dialog's DoModal and
// MessageBoxA hand their question to the installed ModalAnswerer: tests
// install a scripted one, the shell an interactive one. With none installed
// a dialog ends as IDCANCEL and a message box gets the answer that changes
// nothing (NoChangeAnswer), so nothing is ever deleted without an answer.
//
// The answerer sees a running dialog through RunningDialog: a view of what
// it shows (template, caption, controls with their texts, the lists' columns,
// rows, colours and styles) and the actions of a user, which reach the
// dialog by the platform's own route (a click on a row is an NM_CLICK
// notification to the dialog's message map, OK a BN_CLICKED command...).
// Everything runs on the user-interface thread; the answerer is called
// re-entrantly when an action opens a further dialog or a message box.
#pragma once

#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "platform/mfc/ResourceTable.h"

namespace geo2d::mfc {

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    GroupBox,
    CheckBox,
    Static,
    Edit,
    ListView,
    Other,
};

// The name of the kind, as messages and drawings say it: "push button",
// "list view"...
WINUSERAPI const char* ControlKindName(ControlKind kind);

struct ListColumnView {
    std::string heading;
    int width = 0;   // pixels
    int format = LVCFMT_LEFT;
};

struct ListViewState {
    std::vector<ListColumnView> columns;
    std::vector<std::vector<std::string>> rows;  // rows[r][c]: the text of row r, column c
    COLORREF bkColor = 0;
    COLORREF textColor = 0;
    COLORREF textBkColor = 0;
    DWORD extendedStyle = 0;
    int focusedRow = -1;   // the highlight that clicks and arrow keys move; -1: none
    int selectedRow = -1;  // -1: none
};

// One control as it is now. Position and size come from the template.
struct ControlView {
    int id = 0;
    ControlKind kind = ControlKind::Other;
    std::string className;
    std::string text;  // window text; CP936 bytes
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    ListViewState list;  // filled for list views only
};

// A snapshot of a running dialog.
struct WINUSERAPI DialogView {
    UINT templateId = 0;
    const DialogResource* resource = nullptr;  // the template it was built from
    std::string caption;
    std::vector<ControlView> controls;  // template (tab) order

    // The first control with this id (labels share -1); null when none.
    const ControlView* Find(int id) const;
    // The first control of this kind in tab order; null when none.
    const ControlView* First(ControlKind kind) const;
};

// What a user can do to a dialog. A control id of 0 means the dialog's
// first control of the fitting kind (its list for row clicks and arrow
// keys, its edit box for typing), so that a script need not know ids.
struct WINUSERAPI DialogAction {
    enum class Kind {
        ClickRow,        // left click on row `row` of a list
        ClickBelowRows,  // left click on the list's empty area below its rows
        ArrowUp,         // arrow key in a list: moves the highlight, chooses nothing
        ArrowDown,
        Type,            // types `text` at the end of an edit box
        Clear,           // selects all of an edit box and deletes it
        ClickButton,     // clicks the push button `controlId`
        Ok,              // clicks the IDOK button
        Enter,           // the Enter key: the default button's command
        Cancel,          // clicks the IDCANCEL button
        Escape,          // the Esc key: the IDCANCEL command, with or without a button
        CloseBox,        // the caption's close box: WM_CLOSE, then the IDCANCEL command
    };
    Kind kind = Kind::Ok;
    int controlId = 0;
    int row = -1;
    std::string text;

    static DialogAction ClickRow(int row, int listId = 0);
    static DialogAction ClickBelowRows(int listId = 0);
    static DialogAction ArrowUp(int listId = 0);
    static DialogAction ArrowDown(int listId = 0);
    static DialogAction Type(std::string text, int editId = 0);
    static DialogAction Clear(int editId = 0);
    static DialogAction ClickButton(int buttonId);
    static DialogAction Ok();
    static DialogAction Enter();
    static DialogAction Cancel();
    static DialogAction Escape();
    static DialogAction CloseBox();

    // "click row 2 of list 1001", "type \"abc\" into edit 1005", "press Esc"...
    std::string Describe() const;
};

struct ActionResult {
    bool done = false;
    std::string problem;  // why the action could not be carried out; "" when done
};

// A dialog inside its DoModal, as an answerer sees and drives it. Owned by
// the platform and valid only during ModalAnswerer::RunDialog.
class WINUSERAPI RunningDialog {
public:
    RunningDialog(const RunningDialog&) = delete;
    RunningDialog& operator=(const RunningDialog&) = delete;

    UINT TemplateId() const;
    const DialogResource& Template() const;
    HWND Handle() const;
    // What the dialog shows now.
    DialogView View() const;
    // Carries out one user action; refused (done false, with the reason)
    // when the dialog has ended, the control is missing or of the wrong
    // kind, or the row does not exist. The dialog's handlers run inside.
    ActionResult Perform(const DialogAction& action);
    // True once a handler called EndDialog.
    bool HasEnded() const;
    // The EndDialog code; meaningful once HasEnded.
    INT_PTR Result() const;

private:
    friend class ::CDialogModalLoop;
    RunningDialog(CDialog& dialog, const DialogResource& resource);

    CDialog& m_dialog;
    const DialogResource& m_resource;
};

struct MessageBoxRequest {
    HWND owner = nullptr;
    HWND box = nullptr;   // the box's own window where one is shown (Win32); null in memory
    std::string text;     // CP936 bytes
    std::string caption;  // CP936 bytes
    UINT flags = 0;       // MB_* buttons and icon
};

// The buttons a box with these flags offers, in order (IDOK; IDOK, IDCANCEL;
// IDYES, IDNO...).
WINUSERAPI std::vector<int> OfferedAnswers(UINT flags);
// The answer that changes nothing: IDNO for Yes/No boxes, IDCANCEL where a
// Cancel button exists, IDOK for an OK-only box, IDABORT for
// Abort/Retry/Ignore.
WINUSERAPI int NoChangeAnswer(UINT flags);
// The answer to a message box the platform shows: the installed answerer's
// when the box offers it, else NoChangeAnswer (also when none is installed).
// UI thread.
WINUSERAPI int AskForMessageBoxAnswer(const MessageBoxRequest& request);
// "IDYES", "IDNO"...; "answer N" for other values.
WINUSERAPI std::string AnswerName(int answer);

class WINUSERAPI ModalAnswerer {
public:
    virtual ~ModalAnswerer();

    // Called on the UI thread by CDialog::DoModal after OnInitDialog, unless
    // OnInitDialog already ended the dialog. Acts on the dialog until it has
    // ended; if it returns earlier, the platform ends the dialog as IDCANCEL
    // without running its handlers, so a modal loop never hangs.
    virtual void RunDialog(RunningDialog& dialog) = 0;
    // Called on the UI thread by MessageBoxA; answers the button pressed.
    // An answer the box does not offer is replaced by NoChangeAnswer.
    virtual int AnswerMessageBox(const MessageBoxRequest& request) = 0;
};

// Installs the answerer of the process (null: none) and answers the
// previous one. Not owned.
WINUSERAPI ModalAnswerer* SetModalAnswerer(ModalAnswerer* answerer);
WINUSERAPI ModalAnswerer* GetModalAnswerer();

// Installs an answerer for a scope and puts the previous one back.
class ScopedModalAnswerer {
public:
    explicit ScopedModalAnswerer(ModalAnswerer* answerer) : m_previous(SetModalAnswerer(answerer)) {}
    ~ScopedModalAnswerer() { SetModalAnswerer(m_previous); }
    ScopedModalAnswerer(const ScopedModalAnswerer&) = delete;
    ScopedModalAnswerer& operator=(const ScopedModalAnswerer&) = delete;

private:
    ModalAnswerer* m_previous;
};

}  // namespace geo2d::mfc
