// What the window keeps of a workspace across a real restart (the window
// closed from its system menu and made again on the same registry key): the tree's
// open items and selection, the splitter and the maximized placement; a
// kept item that is gone passed over, a placement off every monitor
// brought back, and nothing kept of the in-memory workspace. Expand All
// and Collapse All from their shortcuts, as a person types them.
//
// Windows only: the desktop host is a Win32 program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MainWindow.h"
#include "testing/DesktopDriver.h"
#include "testing/LayersWorkspace.h"
#include "testing/RoadsAndSat.h"

namespace geo2d::desktop {
namespace {

using testing::LayersWorkspace;

std::unique_ptr<LayersWorkspace> MakeLayers() {
    std::unique_ptr<LayersWorkspace> workspace = testing::RoadsAndSat();
    workspace->Make(workspace->Make(workspace->root, "Sat", true), "s2", false);  // a second of that name
    return workspace;
}

LONG TreeWidth(HWND tree) {
    RECT rect{};
    GetWindowRect(tree, &rect);
    return rect.right - rect.left;
}

class WorkspaceMemoryTest : public ::testing::Test {
protected:
    WorkspaceMemoryTest() : key(L"Software\\Geo2D Layer Tree\\Tests\\Memory" + std::to_wstring(GetCurrentProcessId())) {}
    ~WorkspaceMemoryTest() override {
        driver.reset();
        window.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    }

    void Start(const std::wstring& path) {
        driver.reset();
        window = std::make_unique<MainWindow>(opener, key);
        ASSERT_TRUE(window->OpenWorkspace(path));
        driver = std::make_unique<testing::DesktopDriver>(*window);
    }
    // Close in the system menu, as a person closes the window.
    void Close() {
        ASSERT_TRUE(driver->ChooseFromSystemMenu(SC_CLOSE));
        driver.reset();
        window.reset();
    }
    std::wstring Kept(const std::wstring& path) const {
        wchar_t text[4096] = {0};
        DWORD size = sizeof text - sizeof(wchar_t);
        const std::wstring views = key + L"\\Views";
        RegGetValueW(HKEY_CURRENT_USER, views.c_str(), path.c_str(), RRF_RT_REG_SZ, nullptr, text, &size);
        return text;
    }

    const std::wstring key;
    const std::wstring path = L"C:\\kept.geo2d";
    testing::LayersOpener<decltype(&MakeLayers)> opener{&MakeLayers};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<testing::DesktopDriver> driver;
};

TEST_F(WorkspaceMemoryTest, TheViewOfAWorkspaceComesBackAfterARestart) {
    Start(path);
    HTREEITEM labels = driver->Reach({"root", "Roads", "Labels"});
    ASSERT_NE(labels, nullptr);
    // The second Sat open, the first not: each is told apart by its rank.
    HTREEITEM second = TreeView_GetNextSibling(window->TreeHandle(), driver->Reach({"root", "Sat"}));
    TreeView_Expand(window->TreeHandle(), second, TVE_EXPAND);
    ASSERT_TRUE(driver->Click(labels));
    ASSERT_TRUE(driver->DragSplitter(-70));
    const int split = TreeWidth(window->TreeHandle());
    WINDOWPLACEMENT before{};
    before.length = sizeof before;
    GetWindowPlacement(window->Handle(), &before);
    ASSERT_TRUE(driver->ChooseFromSystemMenu(SC_MAXIMIZE));
    const std::string tree = driver->TreeText();
    EXPECT_EQ(tree, "root\n  Roads\n    Labels +\n    r1\n  Sat +\n  Sat\n    s2\n");
    Close();

    Start(path);
    EXPECT_TRUE(IsZoomed(window->Handle()));
    EXPECT_EQ(driver->TreeText(), tree);
    EXPECT_EQ(driver->Label(TreeView_GetSelection(window->TreeHandle())), "Labels");
    ASSERT_TRUE(driver->ChooseFromSystemMenu(SC_RESTORE));
    WINDOWPLACEMENT after{};
    after.length = sizeof after;
    GetWindowPlacement(window->Handle(), &after);
    EXPECT_TRUE(EqualRect(&after.rcNormalPosition, &before.rcNormalPosition));
    EXPECT_EQ(TreeWidth(window->TreeHandle()), split);
}

TEST_F(WorkspaceMemoryTest, WhatIsGoneIsPassedOverAndAPlacementOffTheScreensComesBack) {
    const std::wstring views = key + L"\\Views";
    const std::wstring kept = L"placement 0 1 -1 -1 -1 -1 9000 9000 9400 9300\nsplit 200\nselected Gone\n"
                              L"expanded \nexpanded Gone\nexpanded Sat\n";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, views.c_str(), path.c_str(), REG_SZ, kept.c_str(),
                              static_cast<DWORD>((kept.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    Start(path);
    RECT frame{};
    GetWindowRect(window->Handle(), &frame);
    EXPECT_NE(MonitorFromRect(&frame, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(frame.right - frame.left, 400);
    EXPECT_EQ(TreeWidth(window->TreeHandle()), 200);
    EXPECT_EQ(driver->TreeText(), "root\n  Roads +\n  Sat\n    s1\n  Sat +\n");
    EXPECT_EQ(driver->Label(TreeView_GetSelection(window->TreeHandle())), "root");
    Close();

    // The in-memory workspace keeps nothing, and leaves the others' views.
    Start(L"");
    driver->Reach({"root", "Roads", "r1"});
    Close();
    EXPECT_EQ(Kept(L""), L"");
    EXPECT_NE(Kept(path), L"");
}

TEST_F(WorkspaceMemoryTest, ExpandAllAndCollapseAllFromTheirShortcuts) {
    Start(L"");
    ASSERT_TRUE(driver->TypeWith({VK_CONTROL, VK_SHIFT}, 'E'));
    EXPECT_EQ(driver->TreeText(), "root\n  Roads\n    Labels\n      t1\n    r1\n  Sat\n    s1\n  Sat\n    s2\n");
    ASSERT_TRUE(driver->Click(driver->Reach({"root", "Roads", "Labels", "t1"})));
    ASSERT_TRUE(driver->TypeWith({VK_CONTROL, VK_SHIFT}, 'C'));
    EXPECT_EQ(driver->TreeText(), "root\n  Roads +\n  Sat +\n  Sat +\n");
    // The selection went up to the item still in sight.
    EXPECT_EQ(driver->Label(TreeView_GetSelection(window->TreeHandle())), "Roads");
}

}  // namespace
}  // namespace geo2d::desktop
