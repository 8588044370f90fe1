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

LRESULT CALLBACK WatchFront(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t name[16] = {0};
    if (code == HCBT_ACTIVATE && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0 && !g_person.empty()) {
        auto act = std::move(g_person.front());
        g_person.pop_front();
        act(window);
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

}  // namespace
}  // namespace geo2d::desktop
