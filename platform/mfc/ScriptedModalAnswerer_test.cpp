// The scripted answerer's own promises: whatever did not go as scripted is
// reported, saying which dialog or message box, and is answered as if no
// answerer were installed; and the seam itself never lets an answer through
// that the message box does not offer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "testdata/TestResource.h"

namespace {

using geo2d::mfc::ScriptedModalAnswerer;

bool Mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ScriptedModalAnswererTest : public ::testing::Test {
protected:
    AFX_MAINTAIN_STATE2 moduleState{AfxGetStaticModuleState()};
    ScriptedModalAnswerer answerer;
};

TEST_F(ScriptedModalAnswererTest, DialogsThatDoNotFollowTheScriptAreReportedAndCancelled) {
    struct Case {
        const char* name;
        void (*script)(ScriptedModalAnswerer&);
        std::vector<const char*> mentions;  // in the one failure expected
    } cases[] = {
        {"nothing expected", [](ScriptedModalAnswerer&) {}, {"unexpected dialog 101", "nothing was expected", "cancelled"}},
        {"another dialog expected", [](ScriptedModalAnswerer& a) { a.ExpectDialog(IDD_TEST_DIALOG).Ok(); },
         {"unexpected dialog 101", "expected dialog 100"}},
        {"a message box expected", [](ScriptedModalAnswerer& a) { a.ExpectMessageBox(IDYES); },
         {"unexpected dialog 101", "expected message box answered IDYES"}},
        {"script ends early", [](ScriptedModalAnswerer& a) { a.ExpectDialog(IDD_TEST_NO_CANCEL).Type("abc"); },
         {"dialog 101", "still open after its script"}},
        {"actions after the end", [](ScriptedModalAnswerer& a) { a.ExpectDialog(IDD_TEST_NO_CANCEL).Escape().Type("abc"); },
         {"dialog 101", "ended before step 2 (type \"abc\""}},
        {"a control that is not there", [](ScriptedModalAnswerer& a) { a.ExpectDialog(IDD_TEST_NO_CANCEL).ClickRow(0).Escape(); },
         {"step 1 (click row 0 of the list)", "has no list view"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerer.Reset();
        std::vector<std::string> reported;
        answerer.SetFailureHandler([&](const std::string& failure) { reported.push_back(failure); });
        c.script(answerer);
        CDialog dialog(IDD_TEST_NO_CANCEL);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(answerer.Failures().size(), 1u) << answerer.Report();
        EXPECT_EQ(reported, answerer.Failures());
        for (const char* part : c.mentions) EXPECT_TRUE(Mentions(answerer.Failures()[0], part)) << answerer.Failures()[0];
        EXPECT_FALSE(answerer.Satisfied());
    }
}

TEST_F(ScriptedModalAnswererTest, ExpectationsThatNeverCameStayInTheReport) {
    answerer.ExpectDialog(IDD_TEST_DIALOG).Ok();
    answerer.ExpectMessageBox(IDNO).WithText("确实要删除吗？");
    EXPECT_EQ(answerer.Pending(), 2u);
    EXPECT_TRUE(answerer.Failures().empty());
    std::string report = answerer.Report();
    EXPECT_TRUE(Mentions(report, "expected dialog 100, which never opened")) << report;
    EXPECT_TRUE(Mentions(report, "expected message box answered IDNO with text \"确实要删除吗？\"")) << report;
    EXPECT_FALSE(answerer.Satisfied());
}

TEST_F(ScriptedModalAnswererTest, MessageBoxesAreRecordedCheckedAndAnsweredOnlyWithOfferedButtons) {
    answerer.ExpectMessageBox(IDYES).WithCaption("提示").WithFlags(MB_YESNO | MB_ICONQUESTION);
    answerer.ExpectMessageBox(IDYES);                    // offered only OK
    answerer.ExpectMessageBox(IDOK).WithText("别的");    // the text differs
    EXPECT_EQ(MessageBoxA(nullptr, "确实要删除吗？", "提示", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "请输入名称!", "提示!", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "文字", "提示", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "多余", nullptr, MB_YESNO), IDNO);  // nothing left to expect

    ASSERT_EQ(answerer.MessageBoxes().size(), 4u);
    const auto& first = answerer.MessageBoxes()[0];
    EXPECT_EQ(first.text, "确实要删除吗？");
    EXPECT_EQ(first.caption, "提示");
    EXPECT_EQ(first.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(first.expected);
#if defined(_WIN32)
    // user32 gives a box without caption its own, "错误" (error).
    EXPECT_FALSE(answerer.MessageBoxes()[3].caption.empty());
#else
    EXPECT_EQ(answerer.MessageBoxes()[3].caption, "");
#endif
    EXPECT_FALSE(answerer.MessageBoxes()[3].expected);

    ASSERT_EQ(answerer.Failures().size(), 3u) << answerer.Report();
    EXPECT_TRUE(Mentions(answerer.Failures()[0], "cannot be answered IDYES; it was answered IDOK")) << answerer.Failures()[0];
    EXPECT_TRUE(Mentions(answerer.Failures()[1], "expected the text \"别的\"")) << answerer.Failures()[1];
    EXPECT_TRUE(Mentions(answerer.Failures()[2], "unexpected message box \"多余\"")) << answerer.Failures()[2];
}

// Each kind of box is seen with the buttons, icon and default button it was
// asked for and answered with any button it offers: on Windows the flags
// are read back from user32's own box (its buttons, its icon, DM_GETDEFID),
// and the answer is the button pressed.
TEST_F(ScriptedModalAnswererTest, EveryKindOfBoxIsSeenAsAskedForAndAnsweredWithItsButtons) {
    const struct {
        UINT flags;
        int answer;
    } boxes[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONASTERISK | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.flags);
        answerer.Reset();
        answerer.ExpectMessageBox(box.answer).WithText("文字").WithCaption("标题").WithFlags(box.flags);
        EXPECT_EQ(MessageBoxA(nullptr, "文字", "标题", box.flags), box.answer);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    }
}

// An answerer that answers every box with the same value, offered or not.
class FixedAnswerer : public geo2d::mfc::ModalAnswerer {
public:
    explicit FixedAnswerer(int answer) : m_answer(answer) {}
    void RunDialog(geo2d::mfc::RunningDialog&) override {}
    int AnswerMessageBox(const geo2d::mfc::MessageBoxRequest&) override { return m_answer; }

private:
    int m_answer;
};

TEST(ModalSeamTest, TheSeamReplacesAnAnswerTheBoxDoesNotOfferAndEndsADialogLeftOpen) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    FixedAnswerer yes(IDYES);
    geo2d::mfc::ScopedModalAnswerer install(&yes);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OK), IDOK);
    CDialog dialog(IDD_TEST_NO_CANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(ModalSeamTest, AnswerersNestAndPutThePreviousOneBack) {
    ASSERT_EQ(geo2d::mfc::GetModalAnswerer(), nullptr);
    {
        ScriptedModalAnswerer outer;
        {
            ScriptedModalAnswerer inner;
            EXPECT_EQ(geo2d::mfc::GetModalAnswerer(), &inner);
        }
        EXPECT_EQ(geo2d::mfc::GetModalAnswerer(), &outer);
    }
    EXPECT_EQ(geo2d::mfc::GetModalAnswerer(), nullptr);
}

}  // namespace
