// Modal dialogs: DoModal finds the dialog's template in the current module
// state's resources and has the window backend run it: the backend builds
// the window and controls, the dialog's CWnd is attached and OnInitDialog
// runs, and once the modal loop waits for input the installed answerer
// acts on it. RunningDialog is the answerer's view of it, and its actions
// reach the dialog as a person's input would.
//
// A dialog goes through: not running (m_hWnd null) -> built (window and
// controls exist, the dialog's CWnd gets its messages) -> initialised
// (OnInitDialog returned) -> ended (EndDialog called) -> not running again.
#include <cassert>
#include <cctype>
#include <string>

#include "mfc/afxcmn.h"
#include "platform/mfc/Internal.h"
#include "platform/mfc/ModalSeam.h"
#include "platform/mfc/WindowBackend.h"

using geo2d::mfc::CurrentWindowBackend;

// The framework's part in one run of a dialog's modal loop.
class CDialogModalLoop final : public geo2d::mfc::ModalEvents {
public:
    // The loop keeps references only, so the dialog and its template must outlive it. DoModal
    // meets this by holding it on its own stack for the length of one run.
    CDialogModalLoop(CDialog& dialog, const geo2d::mfc::DialogResource& resource)
        : m_dialog(dialog), m_resource(resource) {}
    // A copy would pop and detach the same window a second time in its destructor.
    CDialogModalLoop(const CDialogModalLoop&) = delete;
    CDialogModalLoop& operator=(const CDialogModalLoop&) = delete;

    // However the loop ends, the dialog's CWnd is detached again.
    ~CDialogModalLoop() {
        // m_window is still null when the backend never called Opened, and then there is nothing
        // to undo.
        if (!m_window) return;
        geo2d::mfc::PopActiveDialog(m_window);
        // The handle is compared first, so a CWnd that was detached or given another window during
        // the run is left as it is.
        if (m_dialog.m_hWnd == m_window) m_dialog.Detach();
    }

    // RunningDialog reads the dialog's end flag and result through these two.
    static bool Ended(const CDialog& dialog) { return dialog.m_bEnded != FALSE; }
    static INT_PTR Result(const CDialog& dialog) { return dialog.m_nModalResult; }

    // m_window is set before anything else so that the destructor undoes the rest even when
    // OnInitDialog throws. Attach has to come before OnInitDialog, which reaches the controls
    // through m_hWnd. The answer is false when OnInitDialog has already called EndDialog; the BOOL
    // that OnInitDialog returns is not used.
    bool Opened(HWND dialog) override {
        m_window = dialog;
        m_dialog.Attach(dialog);
        geo2d::mfc::PushActiveDialog(dialog);
        m_dialog.OnInitDialog();
        return !m_dialog.m_bEnded;
    }

    // The answerer acts. A dialog it leaves open, or one with nobody to
    // answer it, is dismissed without running its handlers, so nothing
    // happens that no one chose.
    void WaitingForInput() override {
        if (geo2d::mfc::ModalAnswerer* answerer = geo2d::mfc::GetModalAnswerer()) {
            geo2d::mfc::RunningDialog running(m_dialog, m_resource);
            answerer->RunDialog(running);
        }
        // The flag keeps a result the handlers have already set: after a successful OnOK it stays
        // IDOK and is not replaced by IDCANCEL.
        if (!m_dialog.m_bEnded) m_dialog.EndDialog(IDCANCEL);
    }

    bool WasOpened() const { return m_window != nullptr; }

private:
    CDialog& m_dialog;
    const geo2d::mfc::DialogResource& m_resource;
    HWND m_window = nullptr;
};

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd), m_nModalResult(-1), m_bEnded(FALSE) {}

CDialog::~CDialog() = default;

// Answers the code given to EndDialog, or -1 when no dialog was opened: the template is not in the
// current module state, the dialog is already running, or the backend never reached Opened.
INT_PTR CDialog::DoModal() {
    assert(m_hWnd == nullptr && "DoModal of a dialog that is already running");
    HINSTANCE module = AfxGetResourceHandle();
    const geo2d::mfc::DialogResource* resource = geo2d::mfc::FindDialogResource(module, m_nIDTemplate);
    // m_hWnd is tested again because the assert above disappears in builds with NDEBUG.
    if (!resource || m_hWnd) return -1;
    // Without a parent the active window becomes the owner, so a dialog opened from another
    // dialog's handler belongs to that one. It is read before the loop starts, when this dialog
    // has no window yet.
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // One object may run several times. An m_bEnded left TRUE by the previous run would make
    // Opened answer false at once.
    m_bEnded = FALSE;
    m_nModalResult = -1;
    // Being a local, the loop also detaches the dialog when RunModal is left by an exception.
    CDialogModalLoop loop(*this, *resource);
    CurrentWindowBackend().RunModal(*resource, module, owner, loop);
    return loop.WasOpened() ? m_nModalResult : -1;
}

// UpdateData(FALSE) runs DoDataExchange towards the controls. An override has to call this before
// it uses members bound with DDX_Control, since they have no window until then.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// The result and the flag are stored before the backend is told, so code that runs inside EndModal
// already sees the dialog as ended. Without a window only the two members change.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    if (m_hWnd) CurrentWindowBackend().EndModal(m_hWnd, nResult);
}

// UpdateData(TRUE) copies the controls into the members. If it fails, the dialog stays open and
// m_bEnded stays FALSE.
void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// No data exchange takes place here, so the members keep the values they had before the user
// typed.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// ---------------------------------------------------------------------------
// The answerer's view.

namespace geo2d::mfc {
namespace {

// Window class names are compared without regard to letter case. The casts matter because tolower
// is undefined for negative char values.
bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // At least one text has ended here. They are equal only if both have: "Edit" against "Edits"
    // compares NUL with 's' and gives false.
    return *a == *b;
}

// The class name decides first, and for buttons the type bits of the style. Radio buttons and
// unlisted classes become Other.
ControlKind KindOf(const DialogControlResource& control) {
    if (SameText(control.className, "Button")) {
        // The style also carries window bits such as WS_VISIBLE, so without the mask no case would
        // match.
        switch (control.style & BS_TYPEMASK) {
            case BS_PUSHBUTTON: return ControlKind::PushButton;
            case BS_DEFPUSHBUTTON: return ControlKind::DefaultPushButton;
            case BS_GROUPBOX: return ControlKind::GroupBox;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
            default: return ControlKind::Other;
        }
    }
    if (SameText(control.className, "Static")) return ControlKind::Static;
    if (SameText(control.className, "Edit")) return ControlKind::Edit;
    if (SameText(control.className, WC_LISTVIEWA)) return ControlKind::ListView;
    return ControlKind::Other;
}

// The buffer has one byte more than the length because GetWindowTextA also writes a NUL: 4 bytes
// of text need 5. The text is then cut to the count really copied, as the length asked for
// beforehand may be too large.
std::string WindowText(HWND window) {
    int length = ::GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(::GetWindowTextA(window, &text[0], length + 1)));
    return text;
}

// The list reports how many bytes it copied, not whether it cut the text, so a completely filled
// buffer counts as cut and is doubled. A text of 254 bytes is accepted at size 256; one of 255 is
// read again at 512.
std::string ItemText(HWND list, int row, int column) {
    for (int size = 256;; size *= 2) {
        std::string buffer(static_cast<size_t>(size), '\0');
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = &buffer[0];
        item.cchTextMax = size;
        int copied = static_cast<int>(::SendMessage(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        if (copied < size - 1) return buffer.substr(0, static_cast<size_t>(copied));
    }
}

ListViewState ReadList(HWND list) {
    ListViewState state;
    // Columns are asked for one after another until the list refuses an index, which gives their
    // number. Headings are cut to 511 bytes.
    for (int c = 0;; ++c) {
        char heading[512] = {0};
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.pszText = heading;
        column.cchTextMax = sizeof heading;
        if (!::SendMessage(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column))) break;
        state.columns.push_back(ListColumnView{heading, column.cx, column.fmt});
    }
    int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    // A list without columns still has item texts, so one text per row is read.
    size_t columns = state.columns.empty() ? 1 : state.columns.size();
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> texts;
        for (size_t c = 0; c < columns; ++c) texts.push_back(ItemText(list, r, static_cast<int>(c)));
        state.rows.push_back(texts);
    }
    state.bkColor = static_cast<COLORREF>(::SendMessage(list, LVM_GETBKCOLOR, 0, 0));
    state.textColor = static_cast<COLORREF>(::SendMessage(list, LVM_GETTEXTCOLOR, 0, 0));
    state.textBkColor = static_cast<COLORREF>(::SendMessage(list, LVM_GETTEXTBKCOLOR, 0, 0));
    state.extendedStyle = static_cast<DWORD>(::SendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // Starting at -1 makes the search include row 0. The answer is -1 when no row has the focus,
    // and likewise for the selection below.
    state.focusedRow = static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    state.selectedRow = static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return state;
}

ActionResult Done() { return ActionResult{true, std::string()}; }
ActionResult Refused(std::string problem) { return ActionResult{false, std::move(problem)}; }

}  // namespace

RunningDialog::RunningDialog(CDialog& dialog, const DialogResource& resource)
    : m_dialog(dialog), m_resource(resource) {}

UINT RunningDialog::TemplateId() const { return m_resource.id; }

const DialogResource& RunningDialog::Template() const { return m_resource; }

// Read from the dialog at each call, so it turns null once the dialog is detached.
HWND RunningDialog::Handle() const { return m_dialog.m_hWnd; }

bool RunningDialog::HasEnded() const { return CDialogModalLoop::Ended(m_dialog); }

INT_PTR RunningDialog::Result() const { return CDialogModalLoop::Result(m_dialog); }

// Children and template entries are paired by position, so the backend must list the children in
// template order; the shorter of the two bounds the loop. Texts and list contents are read live,
// while ids, styles and positions come from the template and don't show changes made at run time.
DialogView RunningDialog::View() const {
    DialogView view;
    view.templateId = m_resource.id;
    view.resource = &m_resource;
    view.caption = WindowText(Handle());
    std::vector<HWND> children = CurrentWindowBackend().Children(Handle());
    for (size_t i = 0; i < children.size() && i < m_resource.controlCount; ++i) {
        const DialogControlResource& c = m_resource.controls[i];
        ControlView control;
        control.id = c.id;
        control.kind = KindOf(c);
        control.className = c.className;
        control.text = WindowText(children[i]);
        control.style = c.style;
        control.exStyle = c.exStyle;
        control.x = c.x;
        control.y = c.y;
        control.cx = c.cx;
        control.cy = c.cy;
        if (control.kind == ControlKind::ListView) control.list = ReadList(children[i]);
        view.controls.push_back(control);
    }
    return view;
}

namespace {

// The control an action names: controlId, or with 0 the dialog's first
// control of the kind wanted.
struct Target {
    // Null means that nothing suitable was found, and problem then says why.
    HWND window = nullptr;
    std::string problem;
};

// Callers that accept a single kind pass it twice. A given id is settled by the first control
// carrying it: if its kind is wrong the search stops with a message instead of looking further.
Target FindTarget(const RunningDialog& dialog, int id, ControlKind wanted, ControlKind alsoAccepted) {
    const DialogResource& r = dialog.Template();
    std::vector<HWND> children = CurrentWindowBackend().Children(dialog.Handle());
    std::string name = "dialog " + std::to_string(r.id);
    for (size_t i = 0; i < children.size() && i < r.controlCount; ++i) {
        ControlKind kind = KindOf(r.controls[i]);
        bool fits = kind == wanted || kind == alsoAccepted;
        if (id == 0 && fits) return Target{children[i], std::string()};
        if (id != 0 && r.controls[i].id == id) {
            if (fits) return Target{children[i], std::string()};
            return Target{nullptr, "control " + std::to_string(id) + " of " + name + " is a " + ControlKindName(kind) +
                                       ", not a " + ControlKindName(wanted)};
        }
    }
    if (id == 0) return Target{nullptr, name + " has no " + ControlKindName(wanted)};
    return Target{nullptr, name + " has no control " + std::to_string(id)};
}

// Rows count from 0, so a list of 3 rows refuses 3 and -1. A listId of 0 only leaves the number
// out of the message.
ActionResult ClickRow(HWND list, int listId, int row) {
    int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    if (row < 0 || row >= rows)
        return Refused("the list" + (listId ? " " + std::to_string(listId) : std::string()) + " has " +
                       std::to_string(rows) + " rows; there is no row " + std::to_string(row));
    // The middle of the row's label: on the row whatever the list's styles.
    RECT rect{LVIR_LABEL, 0, 0, 0};
    ::SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // A label from left 10 to 130 and top 20 to 36 is clicked at (70, 28).
    CurrentWindowBackend().Click(list, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return Done();
}

ActionResult ClickBelowRows(HWND list) {
    RECT client{};
    ::GetClientRect(list, &client);
    int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    // This point serves an empty list; with rows it is replaced by one just below the last.
    LONG y = client.bottom - 2;
    if (rows > 0) {
        // LVM_GETITEMRECT reads the wanted part from left and then overwrites the whole rectangle.
        RECT last{LVIR_BOUNDS, 0, 0, 0};
        ::SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(rows - 1), reinterpret_cast<LPARAM>(&last));
        y = last.bottom + 2;
    }
    // The client's bottom is exclusive. With a client bottom of 100, a last row ending at 60 gives
    // y = 62, while one ending at 99 gives 101 and is refused.
    if (y >= client.bottom) return Refused("the list is full: there is no empty area below its rows");
    CurrentWindowBackend().Click(list, POINT{4, y});
    return Done();
}

}  // namespace

// Success means that the input was delivered, not that the dialog accepted it: an Ok which OnOK
// turns down still answers Done, and HasEnded stays false.
ActionResult RunningDialog::Perform(const DialogAction& action) {
    using Kind = DialogAction::Kind;
    if (HasEnded()) return Refused("dialog " + std::to_string(TemplateId()) + " has already ended");
    HWND dialog = Handle();
    switch (action.kind) {
        case Kind::ClickRow:
        case Kind::ClickBelowRows:
        case Kind::ArrowUp:
        case Kind::ArrowDown: {
            Target list = FindTarget(*this, action.controlId, ControlKind::ListView, ControlKind::ListView);
            if (!list.window) return Refused(list.problem);
            if (action.kind == Kind::ClickRow) return ClickRow(list.window, action.controlId, action.row);
            if (action.kind == Kind::ClickBelowRows) return ClickBelowRows(list.window);
            CurrentWindowBackend().PressKey(list.window, action.kind == Kind::ArrowUp ? VK_UP : VK_DOWN);
            return Done();
        }
        case Kind::Type:
        case Kind::Clear: {
            Target edit = FindTarget(*this, action.controlId, ControlKind::Edit, ControlKind::Edit);
            if (!edit.window) return Refused(edit.problem);
            if (action.kind == Kind::Clear) CurrentWindowBackend().Clear(edit.window);
            else CurrentWindowBackend().Type(edit.window, action.text);
            return Done();
        }
        case Kind::ClickButton:
        case Kind::Ok:
        case Kind::Cancel: {
            int id = action.kind == Kind::Ok ? IDOK : action.kind == Kind::Cancel ? IDCANCEL : action.controlId;
            // FindTarget would take 0 as "the first push button" and press one nobody named.
            if (id == 0) return Refused("a button click needs the button's id");
            // A dialog's default button has a kind of its own, so both kinds are accepted; a check
            // box is refused.
            Target button = FindTarget(*this, id, ControlKind::PushButton, ControlKind::DefaultPushButton);
            if (!button.window) return Refused(button.problem);
            CurrentWindowBackend().PushButton(button.window);
            return Done();
        }
        case Kind::Enter:
        case Kind::Escape:
            // The key goes to the dialog window, not to a button, so it also works where the
            // template has no OK or Cancel button.
            CurrentWindowBackend().PressKey(dialog, action.kind == Kind::Enter ? VK_RETURN : VK_ESCAPE);
            return Done();
        case Kind::CloseBox:
            // WS_CAPTION consists of two bits, so the whole mask is compared; a test for nonzero
            // would accept a dialog that merely has a border.
            if ((m_resource.style & (WS_CAPTION | WS_SYSMENU)) != (WS_CAPTION | WS_SYSMENU))
                return Refused("dialog " + std::to_string(TemplateId()) + " has no close box");
            CurrentWindowBackend().SystemCommand(dialog, SC_CLOSE);
            return Done();
    }
    return Refused("unknown action");
}

}  // namespace geo2d::mfc
