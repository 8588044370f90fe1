// The desktop driver (see DesktopDriver.h). Tree view clicks are posted as a
// press and its release together: the tree view's press handler waits for
// the release in its own loop before it selects the item or, for the right
// button, asks for the context menu. A popup menu is driven from the
// WM_ENTERIDLE its loop sends the owner each time it has handled what was
// queued: one key per step, the highlight read back from the menu, until
// the wanted item is highlighted and Enter chooses it.
#include "testing/DesktopDriver.h"

#include <dlgs.h>

#include <cassert>
#include <utility>
#include <vector>

#include "WindowText.h"
#include "testing/KeyInput.h"

namespace geo2d::desktop::testing {
namespace {

DesktopDriver* g_driver = nullptr;

std::string ItemText(HMENU menu, UINT position, UINT* type, UINT* state, HMENU* submenu) {
    wchar_t text[256] = {0};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 255;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    *type = info.fType;
    *state = info.fState;
    *submenu = info.hSubMenu;
    // A caption's '&' is doubled in the item's text.
    std::wstring caption;
    for (const wchar_t* at = text; *at; ++at) {
        if (*at == L'&' && at[1] == L'&') ++at;
        caption += *at;
    }
    return ToUtf8(caption);
}

// The edit box a combo box (or an extended one, around a combo box) types into.
HWND EditInside(HWND control) {
    HWND found = nullptr;
    EnumChildWindows(
        control,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t className[16] = {0};
            GetClassNameW(child, className, 16);
            if (lstrcmpiW(className, L"Edit") != 0) return TRUE;
            *reinterpret_cast<HWND*>(data) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void PostKey(HWND window, WORD key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, WM_KEYDOWN, key, 1 | scan);
    PostMessageW(window, WM_KEYUP, key, 1 | scan | 0xC0000000);
}

}  // namespace

// The mouse is one for the whole display, and test programs run side by
// side on it: a driver holds the display's mouse for its life, so that no
// other program's driver moves it between a click and the menu it opens.
// Waiting for it runs this thread's messages, within a bound.
static HANDLE TakeTheMouse() {
    HANDLE mouse = CreateMutexW(nullptr, FALSE, L"Geo2D.DesktopDriver.Mouse");
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        const DWORD bound = 120000;
        if (spent >= bound) return mouse;  // the clicks may then go astray, and the test says so
        DWORD woke = MsgWaitForMultipleObjectsEx(1, &mouse, bound - spent, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED_0) return mouse;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

DesktopDriver::DesktopDriver(MainWindow& window) : m_window(window), m_mouse(TakeTheMouse()) {
    assert(!g_driver && "one driver at a time");
    g_driver = this;
    m_original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DesktopDriver::WatchProcedure)));
    window.Show(SW_SHOWNORMAL);
    SetForegroundWindow(window.Handle());
    Settle();
}

DesktopDriver::~DesktopDriver() {
    if (IsWindow(m_window.Handle()))
        SetWindowLongPtrW(m_window.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_original));
    g_driver = nullptr;
    ReleaseMutex(m_mouse);
    CloseHandle(m_mouse);
}

LRESULT CALLBACK DesktopDriver::WatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DesktopDriver* driver = g_driver;
    if (message == WM_ENTERMENULOOP) driver->m_inMenu = driver->m_menuEntered = true;
    if (message == WM_CANCELMODE && driver->m_inMenu) driver->m_menuCancelled = true;
    if (message == WM_EXITMENULOOP) driver->m_inMenu = false;
    if (message == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0) ++driver->m_menuCommands;
    if (message == WM_ENTERIDLE && wParam == MSGF_MENU && driver) {
        HWND menuWindow = lParam ? reinterpret_cast<HWND>(lParam) : FindWindowW(L"#32768", nullptr);
        if (menuWindow) {
            driver->m_lastMenuOwner = window;
            driver->StepMenu(menuWindow);
        }
    }
    return CallWindowProcW(driver->m_original, window, message, wParam, lParam);
}

void DesktopDriver::StepMenu(HWND menuWindow) {
    auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    if (!menu) return;
    const int count = GetMenuItemCount(menu);
    if (!m_menuOpened) {
        m_menuOpened = true;
        m_lastMenu.clear();
        for (int i = 0; i < count; ++i) {
            UINT type = 0, state = 0;
            HMENU submenu = nullptr;
            std::string text = ItemText(menu, static_cast<UINT>(i), &type, &state, &submenu);
            m_lastMenu.push_back((type & MFT_SEPARATOR) ? "-"
                                 : submenu                ? text + " >"
                                 : (state & MFS_GRAYED)   ? text + " (greyed)"
                                                          : text);
        }
        if (m_menuShown) m_menuShown();
    }
    if (!m_menuPending) return;  // a step already taken waits to be handled
    int highlighted = -1, wanted = -1;
    for (int i = 0; i < count; ++i) {
        UINT type = 0, state = 0;
        HMENU submenu = nullptr;
        std::string text = ItemText(menu, static_cast<UINT>(i), &type, &state, &submenu);
        if (state & MFS_HILITE) highlighted = i;
        if (!(type & MFT_SEPARATOR) && !m_wanted.empty() && text == m_wanted) wanted = i;
    }
    // Each step moves the highlight by one; twice round the menu is enough.
    const bool lost = wanted < 0 || ++m_menuSteps > 2 * count + 2;
    if (lost) m_menuFailed = !m_wanted.empty();
    if (!lost && highlighted == wanted && m_highlighted) m_highlighted();
    if (lost || highlighted == wanted || m_menuByMouse) m_menuPending = false;
    if (m_menuByMouse && !lost) return ClickMenuItem(menu, wanted, menuWindow);
    PostKey(menuWindow, lost ? VK_ESCAPE : highlighted == wanted ? VK_RETURN : VK_DOWN);
}

// A click in the middle of the item, where the open menu shows it.
void DesktopDriver::ClickMenuItem(HMENU menu, int position, HWND menuWindow) {
    RECT item{};
    if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(position), &item)) {
        m_menuFailed = true;
        PostKey(menuWindow, VK_ESCAPE);
        return;
    }
    ClickAt(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

bool DesktopDriver::WaitUntil(const std::function<bool()>& condition, DWORD boundMilliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return condition();
            if (!m_window.TranslateShortcut(msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (condition()) return true;
        }
        if (condition()) return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= boundMilliseconds) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, boundMilliseconds - spent, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void DesktopDriver::Settle() {
    WaitUntil([] { return (HIWORD(GetQueueStatus(QS_ALLPOSTMESSAGE | QS_INPUT)) == 0); }, 10000);
}

namespace {

// Where a person clicks on the item's label: its middle, or, for a label
// so short that the tree view counts the middle of its rectangle as right
// of the text ("f"), the first point from the left that is on the text.
POINT LabelPoint(HWND tree, HTREEITEM item) {
    RECT rect{};
    TreeView_GetItemRect(tree, item, &rect, TRUE);
    const LONG y = (rect.top + rect.bottom) / 2, middle = (rect.left + rect.right) / 2;
    auto onLabel = [&](LONG x) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        return TreeView_HitTest(tree, &hit) == item && (hit.flags & TVHT_ONITEMLABEL) != 0;
    };
    if (onLabel(middle)) return POINT{middle, y};
    for (LONG x = rect.left; x < rect.right; ++x)
        if (onLabel(x)) return POINT{x, y};
    return POINT{middle, y};
}

// Where a person clicks on the item's check box: the middle of the run of
// points on its row that the tree view counts as its state image; false
// when it has none.
bool CheckBoxPoint(HWND tree, HTREEITEM item, POINT* point) {
    RECT row{}, label{};
    TreeView_GetItemRect(tree, item, &row, FALSE);
    TreeView_GetItemRect(tree, item, &label, TRUE);
    const LONG y = (label.top + label.bottom) / 2;
    LONG first = -1, last = -1;
    for (LONG x = row.left; x < label.left; ++x) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        if (TreeView_HitTest(tree, &hit) != item || !(hit.flags & TVHT_ONITEMSTATEICON)) continue;
        if (first < 0) first = x;
        last = x;
    }
    if (first < 0) return false;
    *point = POINT{(first + last) / 2, y};
    return true;
}

}  // namespace

void DesktopDriver::PostClick(HTREEITEM item, UINT down, UINT up, WPARAM buttons) {
    HWND tree = m_window.TreeHandle();
    TreeView_EnsureVisible(tree, item);
    PostClickAt(LabelPoint(tree, item), down, up, buttons);
}

void DesktopDriver::PostClickAt(POINT point, UINT down, UINT up, WPARAM buttons) {
    HWND tree = m_window.TreeHandle();
    const LPARAM at = MAKELPARAM(point.x, point.y);
    // The mouse is where the person clicks: the messages carry its position.
    ClientToScreen(tree, &point);
    SetCursorPos(point.x, point.y);
    PostMessageW(tree, down, buttons, at);
    PostMessageW(tree, up, 0, at);
}

bool DesktopDriver::ClickCheckBox(HTREEITEM item, DWORD boundMilliseconds) {
    HWND tree = m_window.TreeHandle();
    TreeView_EnsureVisible(tree, item);
    POINT point{};
    if (!CheckBoxPoint(tree, item, &point)) return false;
    const int before = CommandsRun();
    PostClickAt(point, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    return WaitUntil([&] { return CommandsRun() > before; }, boundMilliseconds);
}

bool DesktopDriver::Click(HTREEITEM item) {
    PostClick(item, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    HWND tree = m_window.TreeHandle();
    return WaitUntil([tree, item] { return TreeView_GetSelection(tree) == item; });
}

void DesktopDriver::PressKey(WORD key) {
    PostKey(m_window.TreeHandle(), key);
    Settle();
}

HTREEITEM DesktopDriver::Reach(const std::vector<std::string>& path) {
    HWND tree = m_window.TreeHandle();
    HTREEITEM item = TreeView_GetRoot(tree);
    for (size_t level = 0; item && level < path.size(); ++level) {
        if (level > 0) {
            // Open the parent as a person does: select it, press Right.
            if (!Click(item)) return nullptr;
            PressKey(VK_RIGHT);
            item = TreeView_GetChild(tree, item);
        }
        while (item && Label(item) != path[level]) item = TreeView_GetNextSibling(tree, item);
    }
    return item;
}

// The system may cancel a menu before the person reaches the item: the
// focus change of a window that went just before (a message box) reaches
// this thread from the display as a WM_CANCELMODE, which ends the menu's
// loop. The person then opens the menu again; so does the driver, a few
// times at most.
bool DesktopDriver::OpenMenuAndChoose(const std::function<void()>& open, const std::string& caption,
                                      const std::function<bool()>& chosen) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_wanted = caption;
        m_menuPending = true;
        m_menuOpened = false;
        m_menuFailed = false;
        m_menuCancelled = false;
        m_menuEntered = false;
        m_menuSteps = 0;
        open();
        const bool ended = WaitUntil([&] {
            if (!m_menuEntered || m_inMenu) return false;
            return m_menuCancelled || m_menuFailed || caption.empty() || chosen();
        });
        Settle();
        const bool cancelled = m_menuCancelled && m_menuPending;
        m_menuPending = false;
        if (!cancelled)
            return ended && m_menuOpened && !m_menuFailed && (caption.empty() || chosen());
    }
    return false;
}

bool DesktopDriver::PickFromMenu(HTREEITEM item, const std::string& caption) {
    const int before = CommandsRun();
    return OpenMenuAndChoose([&] { PostClick(item, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON); }, caption,
                             [&] { return CommandsRun() > before; });
}

bool DesktopDriver::PickWithMenuKey(const std::string& caption) {
    const int before = CommandsRun();
    return OpenMenuAndChoose([&] { PostKey(m_window.TreeHandle(), VK_APPS); }, caption,
                             [&] { return CommandsRun() > before; });
}

bool DesktopDriver::ChooseFromMenuBar(WORD key, const std::string& caption) {
    const int before = m_menuCommands;
    return OpenMenuAndChoose(
        [&] {
            SetForegroundWindow(m_window.Handle());
            SendKeys({{VK_MENU, 0}, {key, 0}, {key, KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP}});
        },
        caption, [&] { return m_menuCommands > before; });
}

// The place of the menu's item with this text; -1 when it has none.
static int PositionOf(HMENU menu, const std::string& text) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        UINT type = 0, state = 0;
        HMENU submenu = nullptr;
        if (ItemText(menu, static_cast<UINT>(i), &type, &state, &submenu) == text) return i;
    }
    return -1;
}

bool DesktopDriver::ClickInMenuBar(const std::string& menuText, const std::string& caption) {
    HMENU bar = GetMenu(m_window.Handle());
    const int position = PositionOf(bar, menuText);
    RECT item{};
    if (position < 0 || !GetMenuItemRect(m_window.Handle(), bar, static_cast<UINT>(position), &item)) return false;
    const int before = m_menuCommands;
    m_menuByMouse = true;
    const POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    // A click just after another window of the thread went (a message box)
    // may open no menu; the person clicks again.
    const bool chosen = OpenMenuAndChoose(
        [&] {
            SetForegroundWindow(m_window.Handle());
            for (int click = 0; click < 3 && !m_menuEntered; ++click) {
                ClickAt(at);
                WaitUntil([&] { return m_menuEntered; }, 1000);
            }
        },
        caption, [&] { return m_menuCommands > before; });
    m_menuByMouse = false;
    return chosen;
}

bool DesktopDriver::RunKey(WORD key) {
    const int before = CommandsRun();
    PostKey(m_window.TreeHandle(), key);
    return WaitUntil([&] { return CommandsRun() > before; });
}

bool DesktopDriver::RunShortcut(WORD key) {
    const int before = CommandsRun();
    SetForegroundWindow(m_window.Handle());
    SetFocus(m_window.TreeHandle());
    if (!SendKeys({{VK_CONTROL, 0}, {key, 0}, {key, KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}})) return false;
    return WaitUntil([&] { return CommandsRun() > before; });
}

bool DesktopDriver::RunAltKey(WORD key, bool runs) {
    const int before = CommandsRun();
    SetForegroundWindow(m_window.Handle());
    SetFocus(m_window.TreeHandle());
    if (!SendKeys({{VK_MENU, 0}, {key, 0}, {key, KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP}})) return false;
    if (runs) return WaitUntil([&] { return CommandsRun() > before; });
    Settle();
    return CommandsRun() == before;
}

namespace {

// A move of the pointer to a point of the screen, as the mouse makes it.
INPUT PointerTo(POINT screen) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((screen.x * 65536LL + 65535) / GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = static_cast<LONG>((screen.y * 65536LL + 65535) / GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

INPUT Button(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

// The press, the moves and the release go in as the mouse sends them: the
// tree view's press handler reads the moves from the queue until the
// pointer has left the drag rectangle, then starts the drag, and the window
// that holds the mouse from then on reads the rest.
bool DesktopDriver::Drag(HTREEITEM from, HTREEITEM to, DropAt where, bool runs) {
    return DragAndHold(from, to, where, nullptr, runs);
}

bool DesktopDriver::DragAndHold(HTREEITEM from, HTREEITEM to, DropAt where, const std::function<void()>& hovering,
                                bool drop) {
    const bool runs = drop;
    HWND tree = m_window.TreeHandle();
    TreeView_EnsureVisible(tree, from);
    SetForegroundWindow(m_window.Handle());
    Settle();
    POINT start = LabelPoint(tree, from), end = LabelPoint(tree, to);
    RECT row{};
    if (!TreeView_GetItemRect(tree, to, &row, FALSE)) return false;
    end.y = where == DropAt::Before ? row.top + 1 : where == DropAt::After ? row.bottom - 2 : (row.top + row.bottom) / 2;
    ClientToScreen(tree, &start);
    ClientToScreen(tree, &end);
    // A press soon after the last one at the same place would be a double
    // click, which expands the item instead of dragging it.
    const DWORD since = GetTickCount() - m_lastDragPress;
    if (since <= GetDoubleClickTime()) WaitUntil([] { return false; }, GetDoubleClickTime() - since + 1);
    m_lastDragPress = GetTickCount();
    const int before = CommandsRun();
    std::vector<INPUT> input{PointerTo(start), Button(MOUSEEVENTF_LEFTDOWN)};
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step)
        input.push_back(PointerTo(POINT{start.x + (end.x - start.x) * step / kSteps + (step < kSteps ? 8 : 0),
                                        start.y + (end.y - start.y) * step / kSteps}));
    input.push_back(PointerTo(end));
    if (hovering) {
        if (SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) != input.size()) return false;
        Settle();
        // Moves that come together are merged into one, which the tree
        // view's press handler took to start the drag: the pointer moves
        // once more, over the drop place, for the drag to show it.
        INPUT again[2] = {PointerTo(POINT{end.x + 1, end.y}), PointerTo(end)};
        SendInput(1, &again[0], sizeof(INPUT));
        Settle();
        SendInput(1, &again[1], sizeof(INPUT));
        Settle();
        hovering();
        input.clear();
        if (!drop) TypeKey(VK_ESCAPE);
        Settle();
    }
    input.push_back(Button(MOUSEEVENTF_LEFTUP));
    if (SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) != input.size()) return false;
    if (runs) return WaitUntil([&] { return CommandsRun() > before; });
    Settle();
    return CommandsRun() == before;
}

// The file dialog runs its own modal loop inside the shortcut's command, so
// the driver acts from a timer of the main window, whose ticks that loop
// delivers: it waits for the dialog, types into it once it is shown, and
// cancels it when the bound has passed.
bool DesktopDriver::ChooseFile(WORD key, const std::string& fileName) {
    m_fileName = FromUtf8(fileName);
    m_fileStage = FileStage::Waiting;
    m_fileStart = GetTickCount();
    const UINT_PTR timer = SetTimer(m_window.Handle(), 1, 20, &DesktopDriver::FileDialogTimer);
    SetForegroundWindow(m_window.Handle());
    SetFocus(m_window.TreeHandle());
    SendKeys({{VK_CONTROL, 0}, {key, 0}, {key, KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}});
    const bool ended = WaitUntil([&] { return m_fileStage != FileStage::Waiting && !FileDialog(); }, 30000);
    KillTimer(m_window.Handle(), timer);
    const bool typed = m_fileStage == FileStage::Typed;
    m_fileStage = FileStage::Idle;
    Settle();
    return ended && typed;
}

void CALLBACK DesktopDriver::FileDialogTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_driver) g_driver->StepFileDialog();
}

void DesktopDriver::StepFileDialog() {
    HWND dialog = FileDialog();
    if (m_fileStage == FileStage::Waiting && dialog && IsWindowVisible(dialog)) {
        // The file name is typed into the edit box of a combo box in the
        // dialogs that keep the names typed before, an edit box of its own
        // in the others.
        HWND combo = GetDlgItem(dialog, cmb13);
        HWND box = combo ? EditInside(combo) : GetDlgItem(dialog, edt1);
        if (!box) {
            m_fileStage = FileStage::Failed;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SetForegroundWindow(dialog);
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 0, -1);  // what is typed replaces what the box holds
        std::vector<std::pair<WORD, DWORD>> keys;
        for (wchar_t character : m_fileName) {
            keys.push_back({character, KEYEVENTF_UNICODE});
            keys.push_back({character, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP});
        }
        keys.push_back({VK_RETURN, 0});
        keys.push_back({VK_RETURN, KEYEVENTF_KEYUP});
        m_fileStage = SendKeys(keys) ? FileStage::Typed : FileStage::Failed;
        return;
    }
    if (GetTickCount() - m_fileStart < 20000) return;
    if (m_fileStage == FileStage::Waiting) m_fileStage = FileStage::Failed;
    if (dialog) {
        m_fileStage = FileStage::Failed;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

bool DesktopDriver::WithDialog(const std::string& caption, const std::function<void()>& open,
                               const std::function<void(HWND)>& act) {
    m_dialogCaption = FromUtf8(caption);
    m_dialogAct = act;
    m_dialogStage = DialogStage::Waiting;
    m_dialogStart = GetTickCount();
    const UINT_PTR timer = SetTimer(m_window.Handle(), 2, 20, &DesktopDriver::OwnDialogTimer);
    open();
    const bool ended = WaitUntil(
        [&] { return m_dialogStage != DialogStage::Waiting && !OwnedDialog(m_dialogCaption); }, 30000);
    KillTimer(m_window.Handle(), timer);
    const bool acted = m_dialogStage == DialogStage::Acted;
    m_dialogStage = DialogStage::Idle;
    m_dialogAct = nullptr;
    Settle();
    return ended && acted;
}

void CALLBACK DesktopDriver::OwnDialogTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (g_driver) g_driver->StepOwnDialog();
}

void DesktopDriver::StepOwnDialog() {
    HWND dialog = OwnedDialog(m_dialogCaption);
    if (m_dialogStage == DialogStage::Waiting && dialog && IsWindowVisible(dialog)) {
        m_dialogStage = DialogStage::Acted;
        SetForegroundWindow(dialog);
        m_dialogAct(dialog);
        return;
    }
    if (GetTickCount() - m_dialogStart < 20000) return;
    if (m_dialogStage == DialogStage::Waiting) m_dialogStage = DialogStage::Failed;
    if (dialog) {
        m_dialogStage = DialogStage::Failed;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

// The dialog in front of the main window (see FileDialog), when it has
// this caption.
HWND DesktopDriver::OwnedDialog(const std::wstring& caption) const {
    HWND window = FileDialog();
    wchar_t text[256] = {0};
    if (window) GetWindowTextW(window, text, 255);
    return window && caption == text ? window : nullptr;
}

bool DesktopDriver::TypeKey(WORD key) { return SendKeys({{key, 0}, {key, KEYEVENTF_KEYUP}}); }

bool DesktopDriver::ClickAt(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(2, input, sizeof(INPUT)) == 2;
}

std::vector<std::string> DesktopDriver::ListHeadings(HWND list) {
    std::vector<std::string> headings;
    const int columns = Header_GetItemCount(ListView_GetHeader(list));
    for (int c = 0; c < columns; ++c) {
        wchar_t text[256] = {0};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 255;
        ListView_GetColumn(list, c, &column);
        headings.push_back(ToUtf8(text));
    }
    return headings;
}

std::vector<std::vector<std::string>> DesktopDriver::ListRows(HWND list) {
    std::vector<std::vector<std::string>> rows;
    const int columns = Header_GetItemCount(ListView_GetHeader(list));
    for (int r = 0; r < ListView_GetItemCount(list); ++r) {
        rows.emplace_back();
        for (int c = 0; c < columns; ++c) {
            wchar_t text[1024] = {0};
            ListView_GetItemText(list, r, c, text, 1023);
            rows.back().push_back(ToUtf8(text));
        }
    }
    return rows;
}

// A person sees the file dialog in front of the main window: a dialog of
// this thread owned by it.
HWND DesktopDriver::FileDialog() const {
    struct Search {
        HWND owner;
        HWND found;
    } search{m_window.Handle(), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            wchar_t className[16] = {0};
            GetClassNameW(window, className, 16);
            if (lstrcmpW(className, L"#32770") != 0 || GetWindow(window, GW_OWNER) != search->owner) return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string DesktopDriver::Label(HTREEITEM item) const {
    wchar_t text[512] = {0};
    TVITEMW read{};
    read.mask = TVIF_TEXT;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = 511;
    TreeView_GetItem(m_window.TreeHandle(), &read);
    return ToUtf8(text);
}

int DesktopDriver::CheckBox(HTREEITEM item) const {
    TVITEMW read{};
    read.mask = TVIF_STATE;
    read.stateMask = TVIS_STATEIMAGEMASK;
    read.hItem = item;
    if (!TreeView_GetItem(m_window.TreeHandle(), &read)) return 0;
    return static_cast<int>((read.state & TVIS_STATEIMAGEMASK) >> 12);
}

bool DesktopDriver::IsHidden(HTREEITEM item) const { return CheckBox(item) == 1; }

bool DesktopDriver::IsGreyed(HTREEITEM item) const {
    return (TreeView_GetItemState(m_window.TreeHandle(), item, TVIS_CUT) & TVIS_CUT) != 0;
}

int DesktopDriver::Icon(HTREEITEM item) const {
    TVITEMW read{};
    read.mask = TVIF_IMAGE;
    read.hItem = item;
    return TreeView_GetItem(m_window.TreeHandle(), &read) ? read.iImage : -1;
}

std::string DesktopDriver::TreeText() const {
    HWND tree = m_window.TreeHandle();
    std::string text;
    std::function<void(HTREEITEM, int)> draw = [&](HTREEITEM item, int depth) {
        for (; item; item = TreeView_GetNextSibling(tree, item)) {
            TVITEMW read{};
            read.mask = TVIF_CHILDREN | TVIF_STATE;
            read.stateMask = TVIS_EXPANDED;
            read.hItem = item;
            TreeView_GetItem(tree, &read);
            const bool expanded = (read.state & TVIS_EXPANDED) != 0;
            text += std::string(static_cast<size_t>(depth) * 2, ' ') + Label(item) + (IsHidden(item) ? " (hidden)" : "") +
                    (IsGreyed(item) ? " (greyed)" : "") +
                    (read.cChildren && !expanded ? " +" : "") + "\n";
            if (expanded) draw(TreeView_GetChild(tree, item), depth + 1);
        }
    };
    draw(TreeView_GetRoot(tree), 0);
    return text;
}

std::vector<std::string> DesktopDriver::VisiblePane() const {
    HWND list = m_window.VisibleList();
    std::vector<std::string> rows;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        wchar_t text[512] = {0};
        ListView_GetItemText(list, i, 0, text, 511);
        rows.push_back(ToUtf8(text));
    }
    return rows;
}

std::string DesktopDriver::Title() const {
    wchar_t text[512] = {0};
    GetWindowTextW(m_window.Handle(), text, 511);
    return ToUtf8(text);
}

std::string DesktopDriver::Status() const {
    HWND bar = m_window.StatusBar();
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return ToUtf8(text);
}

std::string DesktopDriver::InfoBarText() const {
    const InfoBar& bar = m_window.Bar();
    RECT barRect{}, treeRect{};
    GetWindowRect(bar.Handle(), &barRect);
    GetWindowRect(m_window.TreeHandle(), &treeRect);
    if (!IsWindowVisible(bar.Handle()) || barRect.bottom <= barRect.top || barRect.bottom > treeRect.top) return "";
    const int length = GetWindowTextLengthW(bar.TextWindow());
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(bar.TextWindow(), text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    std::wstring lines;
    for (wchar_t c : text)
        if (c != L'\r') lines += c;
    return ToUtf8(lines);
}

bool DesktopDriver::CloseInfoBar() {
    HWND button = m_window.Bar().CloseButton();
    if (!IsWindowVisible(button)) return false;
    RECT rect{};
    GetClientRect(button, &rect);
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    const LPARAM at = MAKELPARAM(point.x, point.y);
    ClientToScreen(button, &point);
    SetCursorPos(point.x, point.y);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(button, WM_LBUTTONUP, 0, at);
    HWND bar = m_window.Bar().Handle();
    return WaitUntil([bar] { return !IsWindowVisible(bar); });
}

int DesktopDriver::CommandsRun() const { return m_window.CommandsRun(); }

bool DesktopDriver::ClickWith(HTREEITEM item, bool control, bool shift) {
    HWND tree = m_window.TreeHandle();
    TreeView_EnsureVisible(tree, item);
    POINT point = LabelPoint(tree, item);
    ClientToScreen(tree, &point);
    SetForegroundWindow(m_window.Handle());
    SetFocus(tree);
    std::vector<std::pair<WORD, DWORD>> down, up;
    if (control) down.push_back({VK_CONTROL, 0}), up.push_back({VK_CONTROL, KEYEVENTF_KEYUP});
    if (shift) down.push_back({VK_SHIFT, 0}), up.push_back({VK_SHIFT, KEYEVENTF_KEYUP});
    const bool sent = SendKeys(down) && ClickAt(point) && SendKeys(up);
    // The input is queued once SendInput returns: handled once the queue is
    // empty, and the keys are up once the last of them reached the tree.
    Settle();
    return sent && WaitUntil([&] { return TreeView_GetSelection(tree) == item && !(GetKeyState(VK_CONTROL) & 0x8000) &&
                                          !(GetKeyState(VK_SHIFT) & 0x8000); });
}

void DesktopDriver::TypeWithShift(WORD key) {
    SetForegroundWindow(m_window.Handle());
    SetFocus(m_window.TreeHandle());
    SendKeys({{VK_SHIFT, 0}, {key, 0}, {key, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}});
    WaitUntil([] { return !(GetKeyState(VK_SHIFT) & 0x8000); });
    Settle();
}

bool DesktopDriver::IsSelected(HTREEITEM item) const {
    TVITEMW read{};
    read.mask = TVIF_STATE;
    read.stateMask = TVIS_SELECTED;
    read.hItem = item;
    return TreeView_GetItem(m_window.TreeHandle(), &read) && (read.state & TVIS_SELECTED) != 0;
}

std::vector<std::string> DesktopDriver::SelectedLabels() const {
    HWND tree = m_window.TreeHandle();
    std::vector<std::string> labels;
    std::vector<HTREEITEM> next{TreeView_GetRoot(tree)};
    while (!next.empty()) {
        HTREEITEM item = next.back();
        next.pop_back();
        if (!item) continue;
        if (IsSelected(item)) labels.push_back(Label(item));
        next.push_back(TreeView_GetNextSibling(tree, item));
        next.push_back(TreeView_GetChild(tree, item));
    }
    return labels;
}

HTREEITEM DesktopDriver::Find(const std::vector<std::string>& path) const {
    HWND tree = m_window.TreeHandle();
    HTREEITEM item = TreeView_GetRoot(tree);
    for (size_t level = 0; item && level < path.size(); ++level) {
        if (level > 0) item = TreeView_GetChild(tree, item);
        while (item && Label(item) != path[level]) item = TreeView_GetNextSibling(tree, item);
    }
    return item;
}

}  // namespace geo2d::desktop::testing
