// The main window's own layout as a person handles it, under the real
// controls: the splitter dragged with the mouse and moved with the keys,
// maximize and restore through the system menu with both panes read back
// from the controls and from the screen, the layout at another DPI, and the
// status bar's help while a real menu is open.
//
// Windows only: the desktop host is a Win32 program.
#include <gtest/gtest.h>

#include <algorithm>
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
    workspace->menu = {MenuEntry{MenuEntry::Kind::Command, "关闭", {}}, MenuEntry{MenuEntry::Kind::Command, "打开", {}}};
    return workspace;
}

RECT InParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LONG Width(const RECT& rect) { return rect.right - rect.left; }

class WindowLayoutTest : public ::testing::Test {
protected:
    void Open() {
        ASSERT_TRUE(window.OpenWorkspace(L""));
        driver = std::make_unique<testing::DesktopDriver>(window);
        // On the screen whole (the test display may be small), so that the
        // screen shows every pane.
        MoveWindow(window.Handle(), 0, 0, std::min(560, GetSystemMetrics(SM_CXSCREEN) - 40),
                   std::min(400, GetSystemMetrics(SM_CYSCREEN) - 40), TRUE);
        driver->Settle();
    }
    // The panes beside each other, the splitter between them, each as wide
    // as its place and drawn: the title's text and the list's rows on the
    // screen.
    void ExpectBothPanesDrawn(const char* when) {
        SCOPED_TRACE(when);
        driver->Settle();
        // What is due to be painted is painted, as the loop would once idle;
        // nothing more is asked to be.
        RedrawWindow(window.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT client{};
        GetClientRect(window.Handle(), &client);
        const RECT tree = InParent(window.TreeHandle()), bar = InParent(window.SplitterHandle()),
                   list = InParent(window.VisibleList()), title = InParent(window.VisibleTitle());
        EXPECT_EQ(tree.left, 0);
        EXPECT_EQ(bar.left, tree.right);
        EXPECT_EQ(list.left, bar.right);
        EXPECT_EQ(list.right, client.right);
        EXPECT_GT(Width(list), 100);
        EXPECT_LT(title.bottom, list.top + 1);
        EXPECT_EQ(testing::DesktopDriver::TextOf(window.VisibleTitle()), "Visible elements");
        EXPECT_EQ(driver->VisiblePane(), (std::vector<std::string>{"t1", "r1", "s1"}));
        // The screen shows what was painted once the display has it: waited
        // for, within a bound a blank pane never meets.
        for (HWND pane : {window.VisibleTitle(), window.VisibleList(), window.TreeHandle()})
            EXPECT_TRUE(driver->WaitUntil([pane] { return testing::DesktopDriver::Ink(pane) > 20; }, 3000))
                << testing::DesktopDriver::TextOf(pane);
    }

    testing::LayersOpener<decltype(&MakeLayers)> opener{&MakeLayers};
    MainWindow window{opener, L""};
    std::unique_ptr<testing::DesktopDriver> driver;
};

TEST_F(WindowLayoutTest, TheSplitterMovesWithTheMouseWithinLimits) {
    Open();
    const LONG before = Width(InParent(window.TreeHandle()));
    ASSERT_TRUE(driver->DragSplitter(80));
    EXPECT_EQ(Width(InParent(window.TreeHandle())), before + 80);
    EXPECT_EQ(InParent(window.VisibleList()).left, InParent(window.SplitterHandle()).right);
    // Neither column goes below its least width, however far the drag.
    ASSERT_TRUE(driver->DragSplitter(-2000));
    EXPECT_EQ(Width(InParent(window.TreeHandle())), 120);
    ASSERT_TRUE(driver->DragSplitter(3000));
    EXPECT_EQ(Width(InParent(window.VisibleList())), 120);
    ExpectBothPanesDrawn("dragged right");
}

TEST_F(WindowLayoutTest, TheSplitterMovesWithTheArrowKeysAndEscGoesBack) {
    Open();
    const LONG before = Width(InParent(window.TreeHandle()));
    ASSERT_TRUE(driver->ChooseFromMenuBar('V', "Move &Splitter"));
    EXPECT_EQ(GetFocus(), window.SplitterHandle());
    driver->TypeWith({}, VK_LEFT);
    driver->TypeWith({}, VK_LEFT);
    EXPECT_EQ(Width(InParent(window.TreeHandle())), before - 20);
    driver->TypeWith({VK_CONTROL}, VK_RIGHT);
    EXPECT_EQ(Width(InParent(window.TreeHandle())), before + 30);
    driver->TypeWith({}, VK_ESCAPE);
    EXPECT_EQ(Width(InParent(window.TreeHandle())), before);
    EXPECT_NE(GetFocus(), window.SplitterHandle());

    ASSERT_TRUE(driver->ChooseFromMenuBar('V', "Move &Splitter"));
    driver->TypeWith({}, VK_RIGHT);
    driver->TypeWith({}, VK_RETURN);
    EXPECT_EQ(Width(InParent(window.TreeHandle())), before + 10);
    EXPECT_EQ(GetFocus(), window.TreeHandle());
}

TEST_F(WindowLayoutTest, MaximizeAndRestoreKeepBothPanesDrawnWithTheirTitles) {
    Open();
    ExpectBothPanesDrawn("opened");
    ASSERT_TRUE(driver->DragSplitter(-60));
    const LONG tree = Width(InParent(window.TreeHandle()));
    ASSERT_TRUE(driver->ChooseFromSystemMenu(SC_MAXIMIZE));
    EXPECT_TRUE(IsZoomed(window.Handle()));
    ExpectBothPanesDrawn("maximized");
    ASSERT_TRUE(driver->ChooseFromSystemMenu(SC_RESTORE));
    EXPECT_FALSE(IsZoomed(window.Handle()));
    ExpectBothPanesDrawn("restored");
    EXPECT_EQ(Width(InParent(window.TreeHandle())), tree);
}

TEST_F(WindowLayoutTest, AtTwiceTheDpiSizesAndIconsAreTwiceAsLarge) {
    Open();
    auto height = [](const RECT& rect) { return rect.bottom - rect.top; };
    const LONG title = height(InParent(window.VisibleTitle())), bar = Width(InParent(window.SplitterHandle()));
    RECT frame{};
    GetWindowRect(window.Handle(), &frame);
    // The system's suggestion for the new DPI, on the screen still.
    RECT suggested{frame.left, frame.top, frame.right + 30, frame.bottom + 20};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.Dpi(), 192);
    GetWindowRect(window.Handle(), &frame);
    EXPECT_EQ(Width(frame), Width(suggested));
    EXPECT_EQ(Width(InParent(window.SplitterHandle())), 2 * bar);
    EXPECT_EQ(height(InParent(window.VisibleTitle())), 2 * title);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(TreeView_GetImageList(window.TreeHandle(), TVSIL_NORMAL), &cx, &cy);
    EXPECT_EQ(cx, 32);
    ExpectBothPanesDrawn("at 192 DPI");
    // The filtered view, shown in the tree's place, draws the same icons.
    ASSERT_TRUE(driver->TypeFilter("Roads"));
    cx = 0;
    ImageList_GetIconSize(TreeView_GetImageList(window.TreeHandle(), TVSIL_NORMAL), &cx, &cy);
    EXPECT_EQ(cx, 32);
    ASSERT_TRUE(driver->TypeFilter(""));
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&frame));
    ImageList_GetIconSize(TreeView_GetImageList(window.TreeHandle(), TVSIL_NORMAL), &cx, &cy);
    EXPECT_EQ(cx, 16);
}

// The icons are drawn again only for a DPI that asks for another size,
// and the filtered view, made when a filter is first typed, follows the
// whole tree among the window's children (the tab order) and draws the
// icons of the DPI then.
TEST_F(WindowLayoutTest, IconsAndTheFilteredViewAreMadeOnlyWhenNeeded) {
    Open();
    auto tree = [this] { return TreeView_GetImageList(window.TreeHandle(), TVSIL_NORMAL); };
    auto views = [this] {
        int count = 0;
        for (HWND child = GetWindow(window.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[64] = {0};
            GetClassNameW(child, name, 64);
            count += lstrcmpiW(name, WC_TREEVIEWW) == 0;
        }
        return count;
    };
    const HIMAGELIST icons = tree();
    RECT frame{};
    GetWindowRect(window.Handle(), &frame);
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(window.Dpi(), window.Dpi()), reinterpret_cast<LPARAM>(&frame));
    EXPECT_EQ(tree(), icons);
    EXPECT_EQ(views(), 1);
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&frame));
    const HWND whole = window.TreeHandle();
    ASSERT_TRUE(driver->TypeFilter("Roads"));
    EXPECT_EQ(views(), 2);
    EXPECT_NE(window.TreeHandle(), whole);
    EXPECT_EQ(GetWindow(whole, GW_HWNDNEXT), window.TreeHandle());
    int cx = 0, cy = 0;
    ImageList_GetIconSize(tree(), &cx, &cy);
    EXPECT_EQ(cx, 32);
}

// The information bar above the tree follows the DPI as the rest does.
TEST(WindowLayoutBarTest, TheInformationBarIsLaidOutForTheDpi) {
    testing::LayersOpener opener([] {
        std::unique_ptr<LayersWorkspace> workspace = MakeLayers();
        workspace->unshown = {UnshownObjects{"{6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1}", "libroads.dll", 3}};
        return workspace;
    });
    MainWindow window(opener, L"");
    ASSERT_TRUE(window.OpenWorkspace(L""));
    testing::DesktopDriver driver(window);
    auto width = [](HWND control) { return Width(InParent(control)); };
    const LONG button = width(window.Bar().CloseButton()), bar = InParent(window.Bar().Handle()).bottom;
    RECT frame{};
    GetWindowRect(window.Handle(), &frame);
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&frame));
    EXPECT_EQ(width(window.Bar().CloseButton()), 2 * button);
    EXPECT_GT(InParent(window.Bar().Handle()).bottom, bar);
    EXPECT_EQ(InParent(window.FilterBoxHandle()).top, InParent(window.Bar().Handle()).bottom);
    EXPECT_EQ(InParent(window.TreeHandle()).top, InParent(window.FilterBoxHandle()).bottom);
}

// The help is read while the menu is open, its item highlighted by the
// arrow keys; once the menu has closed the status line is the command's.
TEST_F(WindowLayoutTest, AHighlightedMenuItemIsExplainedInTheStatusBar) {
    Open();
    std::string help;
    driver->OnWantedHighlighted([&] { help = driver->Status(); });
    ASSERT_TRUE(driver->PickFromMenu(driver->Reach({"root", "Roads"}), u8"关闭"));
    EXPECT_EQ(help, "Hides this object and everything below it");
    EXPECT_EQ(driver->Status(), u8"Ran 关闭");

    struct Case {
        std::string item, help;
    } cases[] = {
        {"&Expand All\tCtrl+Shift+E", "Opens every layer of the tree"},
        {"&Collapse All\tCtrl+Shift+C", "Closes every layer of the tree but the root"},
    };
    for (const Case& c : cases) {
        help = "not read";
        ASSERT_TRUE(driver->ChooseFromMenuBar('V', c.item));
        EXPECT_EQ(help, c.help) << c.item;
        EXPECT_EQ(driver->Status(), u8"Ran 关闭") << c.item;
    }
}

}  // namespace
}  // namespace geo2d::desktop
