// The rename dialog on its own: its run-time class record, and what it hands
// back after each way of ending it.
//
// Runs unchanged on both window backends: on windows in memory (Linux) and
// on real windows built by the dialog manager from the library's resources
// (Windows, under Wine), driven by a person's input in both. Nothing here
// depends on which one runs: rows are found by their own rectangles and the
// texts, styles and colours are read back from the controls.
#include "dialogs/DialogChangeName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/ScriptedModalAnswerer.h"

namespace {

using geo2d::mfc::DialogAction;
using geo2d::mfc::ScriptedModalAnswerer;

TEST(DialogChangeNameTest, HasItsRunTimeClassRecord) {
    CDialogChangeName dialog;
    const CRuntimeClass* record = dialog.GetRuntimeClass();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->m_lpszClassName, "CDialogChangeName");
    EXPECT_EQ(record->m_nObjectSize, static_cast<int>(sizeof(CDialogChangeName)));
    EXPECT_EQ(record->m_wSchema, 0xFFFFu);
    EXPECT_EQ(record->m_pfnCreateObject, nullptr);
    EXPECT_EQ(record->m_pBaseClass, RUNTIME_CLASS(CDialog));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_EQ(dialog.m_strNewName, "");
    EXPECT_EQ(dialog.m_nIDTemplate, 8000u);
}

struct EndingCase {
    const char* what;
    std::vector<DialogAction> actions;
    INT_PTR result;
    std::string handedBack;
};

// After OK the whole text as the user left it, empty or with blanks; after
// Esc or the close box what was put in, whatever was typed.
TEST(DialogChangeNameTest, HandsBackTheTextOnlyAfterOk) {
    const EndingCase cases[] = {
        {"OK at once", {DialogAction::Ok()}, IDOK, "old"},
        {"OK after appending", {DialogAction::Type(" name"), DialogAction::Ok()}, IDOK, "old name"},
        {"OK with the box emptied", {DialogAction::Clear(), DialogAction::Ok()}, IDOK, ""},
        {"Enter with blanks", {DialogAction::Clear(), DialogAction::Type("  x  "), DialogAction::Enter()}, IDOK,
         "  x  "},
        {"Esc after editing", {DialogAction::Clear(), DialogAction::Type("new"), DialogAction::Escape()}, IDCANCEL,
         "old"},
        {"close box", {DialogAction::Type("new"), DialogAction::CloseBox()}, IDCANCEL, "old"},
    };
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedModalAnswerer answerer;
        auto& script = answerer.ExpectDialog(IDD_CHANGENAME_DIALOG);
        geo2d::mfc::DialogView opened;
        script.Capture(&opened);
        for (const DialogAction& action : c.actions) script.Then(action);
        CDialogChangeName dialog(nullptr);
        dialog.m_strNewName = "old";
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        EXPECT_EQ(dialog.m_strNewName.str(), c.handedBack);
        const geo2d::mfc::ControlView* edit = opened.Find(IDC_EDIT_NEW_NAME);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text, "old");
        EXPECT_EQ(opened.caption, "重命名");
    }
}

}  // namespace
