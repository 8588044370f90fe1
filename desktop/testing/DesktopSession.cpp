// A person at the desktop host in plain types (see DesktopSession.h).
#include "testing/DesktopSession.h"

#include "MainWindow.h"
#include "ModulesWindow.h"
#include "WindowText.h"
#include "testing/DesktopDriver.h"

namespace geo2d::desktop::testing {

// Plays a person's session at the main window, with tree items named by paths of labels instead of
// handles. The constructor makes the window, opens the workspace in it and then attaches the
// driver, to which the other methods hand nearly all input and reading. Methods that go through
// Reach click and open their way down to the item, which moves the selection; those that go
// through Find take the tree as it stands. The modules window is read from inside its own modal
// loop, by a callback that also closes it.
DesktopSession::DesktopSession(WorkspaceOpener& opener, const std::string& path)
    : m_window(std::make_unique<MainWindow>(opener, L"")) {
    // A workspace that fails to open is only remembered for Opened(); the window and the driver
    // exist either way.
    m_opened = m_window->OpenWorkspace(FromUtf8(path));
    m_driver = std::make_unique<DesktopDriver>(*m_window);
}

DesktopSession::~DesktopSession() {
    // The driver holds a reference to the window and has subclassed it, so it must go while the
    // window still exists.
    m_driver.reset();
    m_window.reset();
}

bool DesktopSession::Opened() const { return m_opened; }
void* DesktopSession::Window() const { return m_window->Handle(); }

bool DesktopSession::Pick(const std::vector<std::string>& path, const std::string& caption) {
    HTREEITEM item = m_driver->Reach(path);
    return item && m_driver->PickFromMenu(item, caption);
}

bool DesktopSession::Press(const std::vector<std::string>& path, Key key, const std::string& menuCaption) {
    HTREEITEM item = m_driver->Reach(path);
    // Reach selects the parents on the way, not necessarily the item itself, and the keys below
    // act on the selected item; hence the click.
    if (!item || !m_driver->Click(item)) return false;
    switch (key) {
    case Key::Rename: return m_driver->RunKey(VK_F2);
    case Key::Delete: return m_driver->RunKey(VK_DELETE);
    case Key::Space: return m_driver->RunKey(VK_SPACE);
    case Key::Menu: return m_driver->PickWithMenuKey(menuCaption);
    default: return false;
    }
}

bool DesktopSession::ClickCheckBox(const std::vector<std::string>& path) {
    HTREEITEM item = m_driver->Reach(path);
    return item && m_driver->ClickCheckBox(item);
}

bool DesktopSession::ClickWith(const std::vector<std::string>& path, bool control, bool shift) {
    // Find, not Reach: the plain clicks of Reach would replace the selection that Ctrl and Shift
    // are meant to extend.
    HTREEITEM item = m_driver->Find(path);
    return item && m_driver->ClickWith(item, control, shift);
}

void DesktopSession::TypeWithShift(int key) { m_driver->TypeWithShift(static_cast<WORD>(key)); }

std::vector<std::string> DesktopSession::Selected() const { return m_driver->SelectedLabels(); }

// Acts on the selection as it stands, with no click first, so several selected items stay
// selected. Any key other than Space is sent as Delete.
bool DesktopSession::PressOnTree(Key key) { return m_driver->RunKey(key == Key::Space ? VK_SPACE : VK_DELETE); }

bool DesktopSession::PickOnItem(const std::vector<std::string>& path, const std::string& caption) {
    HTREEITEM item = m_driver->Find(path);
    return item && m_driver->PickFromMenu(item, caption);
}

bool DesktopSession::ClickCheckBoxOnItem(const std::vector<std::string>& path) {
    HTREEITEM item = m_driver->Find(path);
    return item && m_driver->ClickCheckBox(item);
}

void DesktopSession::TypeOnTree(int key) { m_driver->PressKey(static_cast<WORD>(key)); }

std::string DesktopSession::TreeAsItIs() const { return m_driver->TreeText(); }

void DesktopSession::OnItemHighlighted(std::function<void()> highlighted) {
    m_driver->OnWantedHighlighted(std::move(highlighted));
}

bool DesktopSession::DragSplitter(int dx) { return m_driver->DragSplitter(dx); }

bool DesktopSession::Maximize(bool maximized) {
    return m_driver->ChooseFromSystemMenu(maximized ? SC_MAXIMIZE : SC_RESTORE);
}

bool DesktopSession::Shortcut(Key key) {
    // Undo is Ctrl+Z; any other key is sent as Ctrl+Y.
    return m_driver->RunShortcut(key == Key::Undo ? 'Z' : 'Y');
}

bool DesktopSession::Drag(const std::vector<std::string>& path, const std::vector<std::string>& to, Drop where,
                          bool runs) {
    return DragAndHold(path, to, where, nullptr, runs);
}

bool DesktopSession::DragAndHold(const std::vector<std::string>& path, const std::vector<std::string>& to, Drop where,
                                 const std::function<void()>& hovering, bool drop) {
    // The target is reached first, so that the clicks leading to the dragged item come last, just
    // before the press on it. If the target is missing, the item is not looked for.
    HTREEITEM target = m_driver->Reach(to);
    HTREEITEM item = target ? m_driver->Reach(path) : nullptr;
    if (!item) return false;
    const DesktopDriver::DropAt at = where == Drop::Before ? DesktopDriver::DropAt::Before
                                     : where == Drop::Onto ? DesktopDriver::DropAt::Onto
                                                           : DesktopDriver::DropAt::After;
    return m_driver->DragAndHold(item, target, at, hovering, drop);
}

bool DesktopSession::AltArrow(const std::vector<std::string>& path, bool up, bool runs) {
    HTREEITEM item = m_driver->Reach(path);
    // The click selects the item that Alt and the arrow act on; if it fails, no key is sent.
    return item && m_driver->Click(item) && m_driver->RunAltKey(up ? VK_UP : VK_DOWN, runs);
}

namespace {

// The path as the file dialog takes it and the window shows it.
std::string WithBackslashes(std::string path) {
    for (char& at : path)
        if (at == '/') at = '\\';
    return path;
}

}  // namespace

bool DesktopSession::NewWithDialog(const std::string& path) { return m_driver->ChooseFile('N', WithBackslashes(path)); }
bool DesktopSession::OpenWithDialog(const std::string& path) { return m_driver->ChooseFile('O', WithBackslashes(path)); }

bool DesktopSession::OpenRecent(int n, const std::string& path) {
    // Builds the text the menu item must have: n = 1 with "C:/w/a" gives "&1 C:\w\a".
    return m_driver->ChooseFromFileMenu("&" + std::to_string(n) + " " + WithBackslashes(path));
}

std::string DesktopSession::Title() const { return m_driver->Title(); }

namespace {

std::string TextOf(HWND window) {
    wchar_t text[1024] = {0};
    // Leaves room for the terminating null, so a text longer than 1023 characters is cut. The
    // zeroed buffer makes a failed read come out empty.
    GetWindowTextW(window, text, 1023);
    return ToUtf8(text);
}

ListView Read(HWND list) { return ListView{DesktopDriver::ListHeadings(list), DesktopDriver::ListRows(list)}; }

POINT Middle(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // These are screen coordinates, as ClickAt expects: edges at 100 and 180 give 140.
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void Close(HWND dialog, Closing closing) {
    switch (closing) {
    case Closing::Escape: DesktopDriver::TypeKey(VK_ESCAPE); return;
    case Closing::Enter: DesktopDriver::TypeKey(VK_RETURN); return;
    case Closing::CloseButton: DesktopDriver::ClickAt(Middle(GetDlgItem(dialog, IDCANCEL))); return;
    // Posted rather than sent, so this returns at once and the dialog closes from its own message
    // loop after the callback has ended.
    case Closing::CloseBox: PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); return;
    }
}

}  // namespace

bool DesktopSession::ReadModulesWindow(By by, Closing closing, ModulesView* view,
                                       const std::function<void(void*)>& shown) {
    // Runs while the dialog is open, on its thread, so GetFocus sees the dialog's focus.
    // Everything is read before Close, because the controls go with the dialog. The view must not
    // be null.
    auto act = [view, closing, &shown](HWND dialog) {
        if (shown) shown(dialog);
        view->summary = TextOf(GetDlgItem(dialog, kModulesSummaryId));
        view->refusedTitle = TextOf(GetDlgItem(dialog, kModulesRefusedTitleId));
        view->loaded = Read(GetDlgItem(dialog, kModulesLoadedListId));
        view->refused = Read(GetDlgItem(dialog, kModulesRefusedListId));
        view->focusOnLoaded = GetFocus() == GetDlgItem(dialog, kModulesLoadedListId);
        Close(dialog, closing);
    };
    bool chosen = false;
    auto open = [&] {
        chosen = by == By::Keyboard ? m_driver->ChooseFromMenuBar('H', "&Modules...")
                                    : m_driver->ClickInMenuBar("&Help", "&Modules...");
    };
    // WithDialog has to stand on the left: it runs open, which sets chosen. The other way round,
    // chosen would still be false and the dialog would never be opened.
    return m_driver->WithDialog(ToUtf8(kModulesWindowCaption), open, act) && chosen;
}

bool DesktopSession::ChooseFromMenuBar(char key, const std::string& caption) {
    // Letters must be capitals, since the virtual-key code of a letter is its capital: 'H' is
    // 0x48, while 'h' is 0x68, the 8 of the numeric pad.
    return m_driver->ChooseFromMenuBar(static_cast<WORD>(key), caption);
}

std::string DesktopSession::Tree() {
    HWND tree = m_window->TreeHandle();
    // The multiply key makes a tree view expand everything below the selected item, so the root is
    // clicked first. Unlike TreeAsItIs, this changes the selection and what is expanded; an empty
    // tree gets no input.
    if (HTREEITEM root = TreeView_GetRoot(tree); root && m_driver->Click(root)) m_driver->PressKey(VK_MULTIPLY);
    return m_driver->TreeText();
}

std::vector<std::string> DesktopSession::VisiblePane() const { return m_driver->VisiblePane(); }
std::string DesktopSession::Status() const { return m_driver->Status(); }
std::string DesktopSession::InfoBar() const { return m_driver->InfoBarText(); }
bool DesktopSession::CloseInfoBar() { return m_driver->CloseInfoBar(); }
const std::vector<std::string>& DesktopSession::LastMenu() const { return m_driver->LastMenu(); }
void DesktopSession::OnMenuShown(std::function<void()> shown) { m_driver->OnMenuShown(std::move(shown)); }

std::string DesktopSession::RootLabel() const {
    HTREEITEM root = TreeView_GetRoot(m_window->TreeHandle());
    return root ? m_driver->Label(root) : std::string();
}

size_t DesktopSession::Items() const { return m_window->Tree().ItemCount(); }

}  // namespace geo2d::desktop::testing
