// The desktop program's own answerer: with PersonAnswering installed, the
// library's dialogs and message boxes wait for the person at the window.
// The person here is the test: a CBT hook sees each dialog and box come to
// the front and posts what a person does there into the thread's queue
// (a click on a row, characters typed, a button clicked), which the
// answerer's wait then handles like any other input.
//
// Windows only.
#include "PersonAnswerer.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"
#include "testing/DesktopSession.h"

namespace geo2d::desktop {
namespace {

using testing::DesktopSession;

// What the person does with the next dialog or box that comes to the front.
std::deque<std::function<void(HWND)>> g_person;
HHOOK g_hook = nullptr;
// The text of every message box that came to the front, and of those that
// came when the person had nothing left to do (answered No for them).
std::vector<std::wstring> g_boxes, g_unexpected;

std::wstring BoxText(HWND window) {
    wchar_t text[512] = {0};
    GetWindowTextW(GetDlgItem(window, 0xFFFF), text, 511);
    return text;
}

// A box the person has nothing to do with is left to the program; one
// still there after a while waits for the person, who then says No.
HWND g_waiting = nullptr;
void CALLBACK AnswerLeftBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (!IsWindow(g_waiting)) return;
    g_unexpected.push_back(BoxText(g_waiting));
    PostMessageW(GetDlgItem(g_waiting, IDNO), BM_CLICK, 0, 0);
}

LRESULT CALLBACK WatchFront(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t name[16] = {0};
    const bool dialog = code == HCBT_ACTIVATE && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0;
    const bool box = dialog && GetDlgItem(window, 0xFFFF);
    if (box) g_boxes.push_back(BoxText(window));
    if (dialog && !g_person.empty()) {
        auto act = std::move(g_person.front());
        g_person.pop_front();
        act(window);
    } else if (box) {
        g_waiting = window;
        SetTimer(nullptr, 0, 2000, &AnswerLeftBox);
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

void ClickRow(HWND dialog, int listId, int row) {
    HWND list = GetDlgItem(dialog, listId);
    RECT rect{LVIR_LABEL, 0, 0, 0};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
}

void Type(HWND dialog, int editId, const wchar_t* text) {
    HWND edit = GetDlgItem(dialog, editId);
    for (const wchar_t* at = text; *at; ++at) PostMessageW(edit, WM_CHAR, *at, 1);
}

void Press(HWND window, int buttonId) { PostMessageW(GetDlgItem(window, buttonId), BM_CLICK, 0, 0); }

class PersonAnswererTest : public ::testing::Test {
protected:
    PersonAnswererTest() { g_hook = SetWindowsHookExW(WH_CBT, &WatchFront, nullptr, GetCurrentThreadId()); }
    ~PersonAnswererTest() override {
        UnhookWindowsHookEx(g_hook);
        g_person.clear();
        g_boxes.clear();
        g_unexpected.clear();
    }

    PersonAnswering person;
    geo2d::test_system::ScratchDir folder;
    CoreWorkspaceOpener opener = OpenerWithModule(GEO2D_EXAMPLES_MODULE);
};

TEST_F(PersonAnswererTest, TheDialogsAndTheQuestionWaitForWhatThePersonDoes) {
    DesktopSession session(opener, folder.File("w.geo2d"));
    ASSERT_TRUE(session.Opened()) << session.Status();
    const std::string root = u8"二维图层";
    // Cancelled: nothing is added.
    g_person.push_back([](HWND dialog) { Press(dialog, IDCANCEL); });
    ASSERT_TRUE(session.Pick({root}, u8"创建数据层"));
    EXPECT_EQ(session.Tree(), root + "\n");
    // A row chosen, a name typed, OK: the layer is there.
    g_person.push_back([](HWND dialog) {
        ClickRow(dialog, IDC_LIST_CONTAINER_TYPE, 0);
        Type(dialog, IDC_EDIT_CONTAINER_NAME, L"Roads");
        Press(dialog, IDOK);
    });
    ASSERT_TRUE(session.Pick({root}, u8"创建数据层"));
    EXPECT_EQ(session.Tree(), root + "\n  Roads\n");
    // The question: No keeps it, Yes deletes it.
    for (int answer : {IDNO, IDYES}) {
        g_person.push_back([answer](HWND box) { Press(box, answer); });
        ASSERT_TRUE(session.Pick({root}, u8"删除所有数据层"));
        EXPECT_EQ(session.Tree(), answer == IDNO ? root + "\n  Roads\n" : root + "\n");
    }
    EXPECT_TRUE(g_person.empty());
}

// A deletion of several: the person answers the one question of the
// window; the library's question of each deletion comes up and is answered
// by the program with that answer, the person never pressing a button of it.
TEST_F(PersonAnswererTest, ThePersonAnswersADeletionOfSeveralOnce) {
    DesktopSession session(opener, folder.File("w.geo2d"));
    ASSERT_TRUE(session.Opened()) << session.Status();
    const std::string root = u8"二维图层";
    for (const wchar_t* name : {L"Roads", L"Sat"}) {
        g_person.push_back([name](HWND dialog) {
            ClickRow(dialog, IDC_LIST_CONTAINER_TYPE, 0);
            Type(dialog, IDC_EDIT_CONTAINER_NAME, name);
            Press(dialog, IDOK);
        });
        ASSERT_TRUE(session.Pick({root}, u8"创建数据层"));
    }
    ASSERT_EQ(session.Tree(), root + "\n  Roads\n  Sat\n");
    ASSERT_TRUE(session.ClickWith({root, "Roads"}, false, false));
    ASSERT_TRUE(session.ClickWith({root, "Sat"}, true, false));
    g_boxes.clear();
    g_person.push_back([](HWND box) { Press(box, IDYES); });
    ASSERT_TRUE(session.PressOnTree(testing::Key::Delete));
    EXPECT_EQ(session.Tree(), root + "\n");
    EXPECT_EQ(g_boxes, (std::vector<std::wstring>{L"Delete the 2 objects selected, each with everything below it?",
                                                  L"确实要删除吗？", L"确实要删除吗？"}));
    EXPECT_TRUE(g_unexpected.empty());
    EXPECT_TRUE(g_person.empty());
}

}  // namespace
}  // namespace geo2d::desktop
