// Modal dialogs driven through the scripted seam: a dialog of the test
// suite's own with data exchange, an NM_CLICK handler and its own OnOK;
// the module-state lookup of templates; and what happens with no answerer.
// Every test runs on both window backends: in memory (Linux) and on real
// windows under the dialog manager (Windows); only the owner test, which
// needs a real window, is the Windows build's alone.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "testdata/TestResource.h"
#if defined(_WIN32)
#include "testdata/Win32TestWindow.h"
#endif

namespace {

using geo2d::mfc::DialogView;
using geo2d::mfc::ScriptedModalAnswerer;

// Three rows, indices 0 to 2; the row numbers in the scripts below depend on this.
const char* const kRows[] = {"甲", "乙", "丙"};

// Chooses a row by mouse only, as the library's dialogs do, and refuses OK
// without a row and a name.
class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* pParent = nullptr) : CDialog(IDD_TEST_DIALOG, pParent) {}

    // The two control members get their windows from DDX_Control each time the dialog opens, and
    // lose them when it closes.
    CEdit m_editName;
    CListCtrl m_listType;
    CString m_strNote;  // exchanged with IDC_TEST_NOTE
    // -1 means no row is chosen, which is also what a click below the rows stores.
    int m_nSelType = -1;
    std::vector<int> m_clicks;
    CString m_strName;
    int m_initCalls = 0;
    int m_cancelCalls = 0;
    // Kept because m_hWnd is null again once DoModal returns, when the tests make their
    // comparisons.
    HWND m_hWndSeen = nullptr;
    // Called by the IDC_TEST_OPEN button, so a test can open a nested dialog or throw from inside
    // a handler; when empty, the button does nothing.
    std::function<void()> m_onOpen;

protected:
    // Runs on opening and again on OK, with pDX giving the direction for m_strNote. The name is
    // only bound as a control, so OnOK reads its text itself.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_TEST_NAME, m_editName);
        DDX_Control(pDX, IDC_TEST_LIST, m_listType);
        DDX_Text(pDX, IDC_TEST_NOTE, m_strNote);
    }
    BOOL OnInitDialog() override {
        // Has to come first: it attaches m_listType, which has no window to fill before that.
        CDialog::OnInitDialog();
        ++m_initCalls;
        m_hWndSeen = GetSafeHwnd();
        m_listType.InsertColumn(0, "类型名称");
        m_listType.SetColumnWidth(0, 120);
        // Inserting at the current count appends, so the rows keep the order of kRows.
        for (const char* row : kRows) m_listType.InsertItem(m_listType.GetItemCount(), row);
        return TRUE;
    }
    void OnOK() override {
        CString name;
        m_editName.GetWindowText(name);
        // Returning without the base call keeps the dialog open, and m_strName and m_strNote are
        // left unchanged.
        if (m_nSelType < 0 || name.IsEmpty()) {
            MessageBoxA(GetActiveWindow(), "请选择类型!", "提示!", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_strName = name;
        // The base call exchanges m_strNote and ends the dialog with IDOK.
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++m_cancelCalls;
        CDialog::OnCancel();
    }
    // A click below the rows arrives with iItem -1 and so clears the choice. Arrow keys send no
    // NM_CLICK and leave m_nSelType alone.
    afx_msg void OnClickTypeList(NMHDR* pNMHDR, LRESULT* pResult) {
        // For NM_CLICK a list view sends an NMITEMACTIVATE, which begins with the NMHDR, so the
        // cast reaches the full structure.
        const NMITEMACTIVATE* activate = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
        m_clicks.push_back(activate->iItem);
        m_nSelType = activate->iItem;
        *pResult = 0;
    }
    afx_msg void OnOpen() {
        if (m_onOpen) m_onOpen();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_TEST_LIST, &CTestDialog::OnClickTypeList)
    ON_BN_CLICKED(IDC_TEST_OPEN, &CTestDialog::OnOpen)
END_MESSAGE_MAP()

// A command entry for IDOK of its own, calling the virtual OnOK.
class CCommandOkDialog : public CTestDialog {
public:
    int m_okCommands = 0;

protected:
    // This class's map is searched before that of CDialog, so its IDOK entry wins. The virtual
    // call then still goes through the row and name checks of CTestDialog.
    afx_msg void OnBnClickedOk() {
        ++m_okCommands;
        OnOK();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandOkDialog, CTestDialog)
    ON_BN_CLICKED(IDOK, &CCommandOkDialog::OnBnClickedOk)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    // Makes the test suite's module state current for the length of each test; without it DoModal
    // would find no template and answer -1.
    AFX_MAINTAIN_STATE2 moduleState{AfxGetStaticModuleState()};
    ScriptedModalAnswerer answerer;
};

// The click sets m_nSelType to 1, the arrow key moves the highlight to row 2 without a
// notification, and the click below the rows sets m_nSelType to -1.
TEST_F(DialogTest, ClicksChooseRowsWhileArrowKeysOnlyMoveTheHighlight) {
    CTestDialog dialog;
    DialogView afterClick, afterArrow, afterEmptyClick;
    answerer.ExpectDialog(IDD_TEST_DIALOG)
        .ClickRow(1)
        .Capture(&afterClick)
        .ArrowDown()
        .Capture(&afterArrow)
        .ClickBelowRows()
        .Capture(&afterEmptyClick)
        .Cancel();

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

    // Two entries for three inputs: the arrow key left none.
    EXPECT_EQ(dialog.m_clicks, (std::vector<int>{1, -1}));
    EXPECT_EQ(dialog.m_nSelType, -1);
    const auto& list = afterClick.Find(IDC_TEST_LIST)->list;
    EXPECT_EQ(list.selectedRow, 1);
    EXPECT_EQ(afterArrow.Find(IDC_TEST_LIST)->list.selectedRow, 2);
    EXPECT_EQ(afterArrow.Find(IDC_TEST_LIST)->list.focusedRow, 2);
    EXPECT_EQ(afterEmptyClick.Find(IDC_TEST_LIST)->list.selectedRow, -1);
    // An ASSERT, because the next check indexes the rows.
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[2], std::vector<std::string>{"丙"});
    ASSERT_EQ(list.columns.size(), 1u);
    EXPECT_EQ(list.columns[0].heading, "类型名称");
    EXPECT_EQ(list.columns[0].width, 120);
}

TEST_F(DialogTest, OkIsRefusedWithAMessageBoxUntilARowAndANameAreGiven) {
    CTestDialog dialog;
    dialog.m_strNote = "备注";
    DialogView opened;
    answerer.ExpectDialog(IDD_TEST_DIALOG)
        .Capture(&opened)
        .Ok()
        .ClickRow(0)
        .Type("名字", IDC_TEST_NAME)
        .Type(" 改", IDC_TEST_NOTE)
        .Ok();
    // The box appears during the first Ok, in the middle of the dialog's script, although it is
    // declared after it.
    answerer.ExpectMessageBox(IDOK).WithText("请选择类型!").WithCaption("提示!").WithFlags(MB_OK | MB_ICONEXCLAMATION);

    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

    EXPECT_EQ(opened.Find(IDC_TEST_NOTE)->text, "备注");  // exchanged towards the controls on open
    EXPECT_EQ(opened.caption, "测试对话框");
    EXPECT_EQ(dialog.m_strName, "名字");
    // Type adds to the text already in the control, hence the old note followed by the typed part.
    EXPECT_EQ(dialog.m_strNote, "备注 改");  // and back on OK
    ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
    EXPECT_EQ(answerer.MessageBoxes()[0].owner, dialog.m_hWndSeen);
    EXPECT_NE(dialog.m_hWndSeen, nullptr);
    // The window and its controls are gone, and the members know it.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_editName.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_listType.GetItemCount(), 0);
    // No outer dialog is left to become active again.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

struct EndingCase {
    const char* name;
    // Appends the step that closes the dialog to a script that has already filled it in.
    std::function<void(ScriptedModalAnswerer::DialogScript&)> end;
    INT_PTR result;
    int cancelCalls;
    const char* note;  // what m_strNote holds afterwards
};

// Each case types the same addition to the note. Only the ways through OnOK copy it back, giving
// "原 新"; those through OnCancel leave "原".
TEST_F(DialogTest, EveryWayOutEndsThroughTheHandlersWithItsCode) {
    const EndingCase cases[] = {
        {"OK", [](auto& s) { s.Ok(); }, IDOK, 0, "原 新"},
        {"Enter", [](auto& s) { s.Enter(); }, IDOK, 0, "原 新"},
        {"Cancel", [](auto& s) { s.Cancel(); }, IDCANCEL, 1, "原"},
        {"Esc", [](auto& s) { s.Escape(); }, IDCANCEL, 1, "原"},
        {"close box", [](auto& s) { s.CloseBox(); }, IDCANCEL, 1, "原"},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case recorded, so a failure is reported under its own case.
        answerer.Reset();
        CTestDialog dialog;
        dialog.m_strNote = "原";
        // The row and the name are there to let OnOK pass its check. Type without an id goes to
        // the first edit control, which is the name.
        auto& script = answerer.ExpectDialog(IDD_TEST_DIALOG).ClickRow(2).Type("名").Type(" 新", IDC_TEST_NOTE);
        c.end(script);
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_EQ(dialog.m_cancelCalls, c.cancelCalls);
        EXPECT_EQ(dialog.m_strNote, c.note);
    }
}

// The same object runs twice, once ended by Enter and once by the button, and both must pass
// through OnBnClickedOk.
TEST_F(DialogTest, AnOwnIdOkCommandEntryTakesPrecedenceForButtonAndEnter) {
    CCommandOkDialog dialog;
    answerer.ExpectDialog(IDD_TEST_DIALOG).ClickRow(0).Type("x").Enter();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    answerer.ExpectDialog(IDD_TEST_DIALOG).ClickRow(0).Type("y").Ok();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(dialog.m_okCommands, 2);
    EXPECT_EQ(dialog.m_strName, "y");  // the members were attached afresh to the second window
}

TEST_F(DialogTest, EscCancelsADialogWithoutCancelButtonWhichHasNoCloseBox) {
    CDialog dialog(IDD_TEST_NO_CANCEL);
    answerer.ExpectDialog(IDD_TEST_NO_CANCEL).Escape();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();

    // Both actions are refused, one for want of a button and the other because of the template's
    // style. The dialog is then dismissed, so DoModal answers IDCANCEL just as for a working
    // cancel, and only the recorded failure tells them apart.
    for (auto action : {geo2d::mfc::DialogAction::Cancel(), geo2d::mfc::DialogAction::CloseBox()}) {
        SCOPED_TRACE(action.Describe());
        answerer.Reset();
        answerer.ExpectDialog(IDD_TEST_NO_CANCEL).Then(action);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(answerer.Failures().size(), 1u) << answerer.Report();
        EXPECT_NE(answerer.Failures()[0].find("dialog 101"), std::string::npos) << answerer.Failures()[0];
        EXPECT_NE(answerer.Failures()[0].find("it was cancelled"), std::string::npos) << answerer.Failures()[0];
    }
}

TEST_F(DialogTest, ADialogOpenedByAHandlerRunsInsideWithItsOwnScript) {
    CTestDialog outer;
    INT_PTR innerResult = 0;
    HWND ownerSeen = nullptr;
    // The lambda holds references to this test's locals, which must live until the outer DoModal
    // returns.
    outer.m_onOpen = [&] {
        CTestDialog inner;
        innerResult = inner.DoModal();
        // Read inside the outer dialog's handler, after the inner dialog has closed and before the
        // outer one ends.
        ownerSeen = GetActiveWindow();
    };
    // Scripts are taken in the order the dialogs open. ClickButton returns only when the inner
    // dialog has finished, so this Escape reaches the outer one.
    answerer.ExpectDialog(IDD_TEST_DIALOG).ClickButton(IDC_TEST_OPEN).Escape();
    answerer.ExpectDialog(IDD_TEST_DIALOG).Type("内").CloseBox();
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(innerResult, IDCANCEL);
    EXPECT_EQ(ownerSeen, outer.m_hWndSeen);  // back to the outer dialog once the inner one went
    ASSERT_EQ(answerer.Dialogs().size(), 2u);
    // Index 1 is the inner dialog, and its closed view still holds the text it had at the end.
    EXPECT_EQ(answerer.Dialogs()[1].closed.Find(IDC_TEST_NAME)->text, "内");
}

// The allocator's out-of-memory exception passes through the modal loop to
// the caller of DoModal (on Windows it is carried across the dialog
// manager, which no exception may cross); the window goes, and the next
// dialog runs as usual.
TEST_F(DialogTest, AnExceptionFromAHandlerLeavesDoModalAndTheWindowGoes) {
    CTestDialog dialog;
    dialog.m_onOpen = [] { throw std::bad_alloc(); };
    // The script has no closing step, since the exception ends the run at the button.
    answerer.ExpectDialog(IDD_TEST_DIALOG).ClickButton(IDC_TEST_OPEN);
    EXPECT_THROW(dialog.DoModal(), std::bad_alloc);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_listType.m_hWnd, nullptr);

    // Drops the interrupted script, so the next dialog starts with its own.
    answerer.Reset();
    CTestDialog next;
    answerer.ExpectDialog(IDD_TEST_DIALOG).ClickRow(0).Type("名").Ok();
    EXPECT_EQ(next.DoModal(), IDOK);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

#if defined(_WIN32)
// The dialog manager disables the owner for the modal loop and enables it
// again when the dialog goes.
TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRuns) {
    CWnd owner;
    ASSERT_TRUE(owner.Attach(static_cast<HWND>(CreateTestOwnerWindow())));
    CTestDialog dialog(&owner);
    bool enabledDuring = true;
    void* ownerDuring = nullptr;
    // The owner is looked at from within the script because it is disabled only while the modal
    // loop runs.
    answerer.ExpectDialog(IDD_TEST_DIALOG)
        .Inspect([&](const DialogView&) {
            enabledDuring = IsTestWindowEnabled(owner.m_hWnd);
            ownerDuring = TestWindowOwner(dialog.m_hWnd);
        })
        .Cancel();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(ownerDuring, owner.m_hWnd);
    EXPECT_TRUE(IsTestWindowEnabled(owner.m_hWnd));
    // Detach takes the handle from the CWnd first, so owner no longer refers to the window when it
    // is destroyed.
    DestroyTestOwnerWindow(owner.Detach());
}
#endif

// A guard for the test suite's module state in a function that leaves by
// an exception.
void RunInModuleState(const std::function<void()>& body) {
    // The guard restores the previous state when the scope is left, by return or by exception.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    body();
}

TEST(DialogModuleStateTest, TemplatesAreFoundOnlyInTheCurrentModuleState) {
    ScriptedModalAnswerer answerer;
    AFX_MODULE_STATE* before = AfxGetModuleState();
    // A plain TEST without the fixture's guard, so the suite's module state must not be current
    // yet; otherwise the first DoModal would find its template.
    ASSERT_NE(before, AfxGetStaticModuleState());

    CTestDialog outside;
    EXPECT_EQ(outside.DoModal(), -1);
    // The lookup fails before a window is built, so OnInitDialog never ran.
    EXPECT_EQ(outside.m_initCalls, 0);
    EXPECT_TRUE(answerer.Dialogs().empty());

    INT_PTR inside = 0;
    RunInModuleState([&] {
        CTestDialog dialog;
        answerer.ExpectDialog(IDD_TEST_DIALOG).Cancel();
        inside = dialog.DoModal();
        EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
        // Here the right module state is current, but it has no template with this id.
        CDialog missing(IDD_TEST_NOT_IN_SCRIPT);
        EXPECT_EQ(missing.DoModal(), -1);
    });
    EXPECT_EQ(inside, IDCANCEL);
    EXPECT_EQ(AfxGetModuleState(), before);

    EXPECT_THROW(RunInModuleState([] { throw std::runtime_error("leaving"); }), std::runtime_error);
    EXPECT_EQ(AfxGetModuleState(), before);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

TEST(NoAnswererTest, DialogsCancelWithoutRunningHandlersAndMessageBoxesChangeNothing) {
    // Fails if an answerer from an earlier test is still installed, which would make the checks
    // below meaningless.
    ASSERT_EQ(geo2d::mfc::GetModalAnswerer(), nullptr);
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CTestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The dialog opens normally and is then ended directly with IDCANCEL, so OnInitDialog ran once
    // and OnCancel did not.
    EXPECT_EQ(dialog.m_initCalls, 1);
    EXPECT_EQ(dialog.m_cancelCalls, 0);

    // The unattended answer is the one that declines: No for yes/no, Cancel where there is such a
    // button, Abort for abort/retry/ignore. A box with only OK answers OK.
    const struct {
        UINT flags;
        int answer;
    } boxes[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},       {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL, IDCANCEL},                  {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},               {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const auto& box : boxes) EXPECT_EQ(MessageBoxA(nullptr, "确实要删除吗？", "提示", box.flags), box.answer) << box.flags;
}

}  // namespace
