// The main window (see MainWindow.h). Keys and right clicks reach it from
// inside the tree view's own handling of them; the command they stand for
// is posted to this window and runs from its own message, once the tree
// view has finished with the key.
#include "MainWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cassert>
#include <exception>

#include "MenuHelp.h"
#include "ModulesWindow.h"
#include "ObjectMenu.h"
#include "TreeExpansion.h"
#include "TreeDrag.h"
#include "UnshownText.h"
#include "WindowDpi.h"
#include "WindowText.h"

namespace geo2d::desktop {
namespace {

const wchar_t kWindowClass[] = L"Geo2D.DesktopMain";
// Posted by the tree's key handling: wParam the virtual key.
constexpr UINT kRunKeyMessage = WM_APP + 1;
// Posted once the window is made: the refused modules are told once the
// program's loop runs, over the window shown.
constexpr UINT kTellModulesMessage = WM_APP + 2;
// Posted when the tree's selection changed: the properties pane follows once
// the tree is done with its items.
constexpr UINT kSelectionMessage = WM_APP + 3;

// The keys a person presses on a selected object and the menu items they
// stand for, the first one the object offers taken.
const std::vector<std::string> kRenameItems = {"重命名"};
const std::vector<std::string> kDeleteItems = {"删除图层", "删除节点", "删除所有数据层"};
const std::vector<std::string> kHideItems = {"关闭"};
const std::vector<std::string> kShowItems = {"打开"};

// Looks through submenus at any depth. Captions are compared byte for byte, so the key lists above
// must be in the same encoding as the menu's captions; a disagreement makes the key beep instead
// of running its item.
bool Offers(const std::vector<MenuEntry>& entries, const std::string& caption) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Command && entry.caption == caption) return true;
        if (entry.kind == MenuEntry::Kind::Submenu && Offers(entry.items, caption)) return true;
    }
    return false;
}

void RegisterWindowClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // With the default procedure in the class, the messages sent during CreateWindowExW never
    // reach a MainWindow that is still being built.
    windowClass.lpfnWndProc = DefWindowProcW;  // replaced by MainWindow's once it exists
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    registered = true;
}

HMENU MakeMenuBar(HMENU* file, HMENU* edit) {
    HMENU bar = CreateMenu();
    *file = CreatePopupMenu();
    *edit = CreatePopupMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(*file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(*edit), L"&Edit");
    AppendMenuW(*edit, MF_STRING, kCommandUndo, L"&Undo\tCtrl+Z");
    AppendMenuW(*edit, MF_STRING, kCommandRedo, L"&Redo\tCtrl+Y");
    HMENU view = CreatePopupMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&View");
    AppendMenuW(view, MF_STRING, kCommandExpandAll, L"&Expand All\tCtrl+Shift+E");
    AppendMenuW(view, MF_STRING, kCommandCollapseAll, L"&Collapse All\tCtrl+Shift+C");
    AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(view, MF_STRING, kCommandMoveSplitter, L"Move &Splitter");
    AppendMenuW(*edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(*edit, MF_STRING, kCommandMoveUp, L"Move &Up\tAlt+Up");
    AppendMenuW(*edit, MF_STRING, kCommandMoveDown, L"Move &Down\tAlt+Down");
    HMENU help = CreatePopupMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    AppendMenuW(help, MF_STRING, kCommandModules, L"&Modules...");
    AppendMenuW(help, MF_STRING, kCommandAbout, L"&About Geo2D Layer Tree");
    return bar;
}

HACCEL MakeShortcuts() {
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', kCommandNew},
                    {FVIRTKEY | FCONTROL, 'O', kCommandOpen},
                    {FVIRTKEY | FCONTROL, 'Z', kCommandUndo},
                    {FVIRTKEY | FCONTROL, 'Y', kCommandRedo},
                    {FVIRTKEY | FCONTROL | FSHIFT, 'E', kCommandExpandAll},
                    {FVIRTKEY | FCONTROL | FSHIFT, 'C', kCommandCollapseAll},
                    {FVIRTKEY | FALT, VK_UP, kCommandMoveUp},
                    {FVIRTKEY | FALT, VK_DOWN, kCommandMoveDown},
                    {FVIRTKEY | FCONTROL, 'F', kCommandFind}};
    return CreateAcceleratorTableW(keys, static_cast<int>(sizeof keys / sizeof keys[0]));
}

}  // namespace

MainWindow::MainWindow(WorkspaceOpener& opener, std::wstring recentKey)
    : m_opener(opener), m_recent(recentKey), m_shortcuts(MakeShortcuts()), m_memory(recentKey) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterWindowClass();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    m_window = CreateWindowExW(0, kWindowClass, L"Geo2D Layer Tree", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               CW_USEDEFAULT, CW_USEDEFAULT, 900, 600, nullptr, MakeMenuBar(&m_fileMenu, &m_editMenu),
                               instance, nullptr);
    assert(m_window && "the main window is made");
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::Procedure));

    m_tree = std::make_unique<WorkspaceTree>(m_window, kTreeId);
    m_tree->OnToggle([this](ObjectHandle object) { ToggleVisibility(object); });
    m_drag = std::make_unique<TreeDrag>(
        m_window, *m_tree, [this](ObjectHandle object, const DropPlace& place) { MoveObject(object, place.parent, place.position); },
        [this](const std::wstring& text) { SetStatus(text); });
    m_infoBar = std::make_unique<InfoBar>(m_window, kInfoBarId, [this] { Layout(); });
    m_splitter = std::make_unique<Splitter>(m_window, kSplitterId, [this] { Layout(); });
    m_filterBox = std::make_unique<FilterBox>(
        m_window, kFilterBoxId, [this](const std::string& text) { m_tree->Filter(text); },
        [this] { SetFocus(m_tree->Handle()); });
    m_filterBox->OnFocus([this] {
        if (m_workspace) m_workspace->PrepareMatching();
    });
    m_properties = std::make_unique<PropertiesPane>(m_window, kPropertiesTitleId, kPropertiesListId);
    m_visibleTitle = CreateWindowExW(0, L"STATIC", L"Visible elements", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kVisibleTitleId)), instance, nullptr);
    m_visibleList = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                        LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                    0, 0, 0, 0, m_window,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kVisibleListId)), instance, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 250;
    column.pszText = const_cast<wchar_t*>(L"Name");
    ListView_InsertColumn(m_visibleList, 0, &column);
    m_statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                  m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance,
                                  nullptr);
    OnDpiChanged(DpiOf(m_window), nullptr);
    RefreshMenuBar();
    PostMessageW(m_window, kTellModulesMessage, 0, 0);
}

MainWindow::~MainWindow() {
    if (m_tree) m_tree->Show(nullptr);
    m_workspace.reset();
    if (IsWindow(m_window)) DestroyWindow(m_window);
    DestroyAcceleratorTable(m_shortcuts);
    if (m_font) DeleteObject(m_font);
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is null once WM_DESTROY has cleared it; the messages that still follow, such as
    // WM_NCDESTROY, get the default handling.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // No exception crosses user32: what escapes a handler ends up in the
    // status bar.
    try {
        return self->OnMessage(message, wParam, lParam);
    } catch (const std::exception& exception) {
        self->SetStatus(L"error: " + FromLibraryText(exception.what()));
    } catch (...) {
        self->SetStatus(L"error: an exception of unknown type");
    }
    return 0;
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_drag && m_drag->OnMessage(message, wParam, lParam)) return 0;
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_SETFOCUS:
        if (m_tree) SetFocus(m_tree->Handle());
        return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(*reinterpret_cast<NMHDR*>(lParam), &result)) return result;
        break;
    }
    case WM_CONTEXTMENU:
        OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case kRunKeyMessage:
        OnTreeKey(static_cast<WORD>(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == m_editMenu) RefreshEditMenu();
        break;
    case kSelectionMessage:
        if (!m_inCommand) RefreshProperties();
        return 0;
    case kTellModulesMessage:
        if (const ModuleReport* report = m_opener.Modules()) TellRefusedModules(m_window, *report);
        return 0;
    case WM_COMMAND:
        if (m_filterBox && m_filterBox->Command(wParam, lParam)) return 0;
        if (lParam == 0) {
            OnCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    case WM_EXITMENULOOP:
        SendMessageW(m_statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(m_status.c_str()));
        break;
    case WM_CLOSE:
        KeepView();
        DestroyWindow(m_window);
        return 0;
    case WM_DESTROY:
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        if (m_closed) m_closed();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

bool MainWindow::TranslateShortcut(MSG& msg) {
    // After a true result the loop must not dispatch the message again. IsWindow covers messages
    // pumped after the window is destroyed.
    return IsWindow(m_window) && TranslateAcceleratorW(m_window, m_shortcuts, &msg) != 0;
}

bool MainWindow::OnNotify(NMHDR& header, LRESULT* result) {
    if (m_tree && m_tree->Notify(header, result)) return true;
    if (m_tree && header.hwndFrom == m_tree->Handle() && header.code == TVN_BEGINDRAGW) {
        if (m_workspace && !m_inCommand) m_drag->Begin(reinterpret_cast<NMTREEVIEWW&>(header), *m_workspace);
        *result = 0;
        return true;
    }
    if (m_tree && header.hwndFrom == m_tree->Handle() && header.code == TVN_SELCHANGEDW)
        PostMessageW(m_window, kSelectionMessage, 0, 0);
    if (m_tree && header.hwndFrom == m_tree->Handle() && header.code == TVN_KEYDOWN) {
        const WORD key = reinterpret_cast<NMTVKEYDOWN&>(header).wVKey;
        const bool shifted = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (key == VK_ESCAPE && m_drag->Dragging()) m_drag->Cancel();
        const bool ours = key == VK_F2 || key == VK_DELETE || key == VK_APPS ||
                          (key == VK_F10 && shifted);
        if (ours) PostMessageW(m_window, kRunKeyMessage, key, 0);
        *result = ours ? TRUE : FALSE;  // no incremental search on our keys
        return true;
    }
    if (header.hwndFrom == m_visibleList && header.code == LVN_GETDISPINFOW) {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
        if ((item.mask & LVIF_TEXT) && item.iItem >= 0 && static_cast<size_t>(item.iItem) < m_visible.size() &&
            item.cchTextMax > 0) {
            m_shownRow = FromLibraryText(m_visible[static_cast<size_t>(item.iItem)]);
            lstrcpynW(item.pszText, m_shownRow.c_str(), item.cchTextMax);
        }
        *result = 0;
        return true;
    }
    return false;
}

void MainWindow::OnCommand(UINT id) {
    switch (id) {
    case kCommandNew: ChooseAndOpen(true); return;
    case kCommandOpen: ChooseAndOpen(false); return;
    case kCommandExit:
        KeepView();
        DestroyWindow(m_window);
        return;
    case kCommandExpandAll:
        if (m_tree) ExpandAll(*m_tree);
        return;
    case kCommandCollapseAll:
        if (m_tree) CollapseAll(*m_tree);
        return;
    case kCommandMoveSplitter: m_splitter->TakeKeyboard(); return;
    case kCommandFind: m_filterBox->Focus(); return;
    case kCommandModules: {
        const ModuleReport* report = m_opener.Modules();
        ShowModulesWindow(m_window, report ? *report : ModuleReport{});
        return;
    }
    case kCommandAbout:
        MessageBoxW(m_window, L"Geo2D Layer Tree " GEO2D_VERSION L"\n\nA 2D layer tree for a desktop GIS host.",
                    L"About Geo2D Layer Tree", MB_OK | MB_ICONINFORMATION);
        return;
    case kCommandMoveUp:
    case kCommandMoveDown: MoveSelected(id == kCommandMoveUp ? -1 : 1); return;
    case kCommandUndo:
    case kCommandRedo: {
        if (!m_workspace || m_inCommand) return;
        const bool undo = id == kCommandUndo;
        if (!(undo ? m_workspace->CanUndo() : m_workspace->CanRedo())) return;
        m_inCommand = true;
        CommandOutcome outcome = undo ? m_workspace->Undo() : m_workspace->Redo();
        m_inCommand = false;
        AfterCommand(outcome);
        return;
    }
    default:
        if (id >= kCommandRecentFirst && id < kCommandRecentFirst + m_recent.Paths().size()) {
            const std::wstring path = m_recent.Paths()[id - kCommandRecentFirst];
            OpenWorkspace(path);
        }
        return;
    }
}

void MainWindow::OnContextMenu(HWND from, LPARAM at) {
    if (!m_workspace || !m_tree || from != m_tree->Handle()) return;
    POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ObjectHandle object = nullptr;
    if (at == -1) {  // the menu key or Shift+F10: the selected object's menu, at its item
        object = m_tree->Selected();
        RECT rect{};
        HTREEITEM item = object ? m_tree->ItemOf(object) : nullptr;
        if (!item || !TreeView_GetItemRect(m_tree->Handle(), item, &rect, TRUE)) return;
        point = POINT{rect.left, rect.bottom};
        ClientToScreen(m_tree->Handle(), &point);
    } else {
        object = m_tree->ObjectAt(point);
        // A right click on one of several selected keeps them selected.
        if (object && !ActsOnSelection(object)) m_tree->SelectAlone(object);
    }
    if (object) ShowObjectMenu(object, point);
}

bool MainWindow::OnTreeKey(WORD key) {
    ObjectHandle object = m_tree ? m_tree->Selected() : nullptr;
    if (!m_workspace || !object || m_inCommand) return false;
    switch (key) {
    case VK_F2: RunFirstOffered(object, kRenameItems); return true;
    case VK_DELETE: {
        const std::vector<ObjectHandle> selected = m_tree->SelectedObjects();
        if (selected.size() > 1) RunOnSelection(GroupAction::Delete);
        else if (selected.size() == 1) RunFirstOffered(selected[0], kDeleteItems);
        else MessageBeep(MB_OK);
        return true;
    }
    default: OnContextMenu(m_tree->Handle(), -1); return true;
    }
}

// A check box clicked, or Space: the object's own state turned over
// through its menu item, as the menu would run it.
void MainWindow::ToggleVisibility(ObjectHandle object) {
    if (!m_workspace || !object || m_inCommand) return;
    const bool hidden = m_workspace->Facts(object).hidden;
    if (ActsOnSelection(object)) return RunOnSelection(hidden ? GroupAction::Show : GroupAction::Hide);
    RunFirstOffered(object, hidden ? kShowItems : kHideItems);
}

void MainWindow::ShowObjectMenu(ObjectHandle object, POINT at) {
    if (m_inCommand) return;
    if (ActsOnSelection(object)) return ShowSelectionMenu(object, at);
    ObjectMenu menu(m_workspace->Menu(object));
    m_openMenu = &menu;
    const std::string* caption = menu.Track(m_window, at);
    m_openMenu = nullptr;
    if (caption) RunCommand(object, *caption);
}

void MainWindow::RunFirstOffered(ObjectHandle object, const std::vector<std::string>& captions) {
    const std::vector<MenuEntry> menu = m_workspace->Menu(object);
    for (const std::string& caption : captions)
        if (Offers(menu, caption)) return RunCommand(object, caption);
    MessageBeep(MB_OK);
}

void MainWindow::RunCommand(ObjectHandle object, const std::string& caption) {
    if (!m_workspace || m_inCommand) return;
    m_inCommand = true;
    CommandOutcome outcome;
    try {
        outcome = m_workspace->Run(object, caption);
    } catch (...) {
        m_inCommand = false;
        throw;
    }
    m_inCommand = false;
    AfterCommand(outcome);
}

void MainWindow::AfterCommand(const CommandOutcome& outcome) {
    if (outcome.treeRebuilt) m_tree->Show(m_workspace.get());
    else m_tree->Apply(outcome.changes);
    ++m_commandsRun;
    if (MayChangeVisible(outcome)) RefreshVisible();
    RefreshProperties();
    SetStatus(FromLibraryText(outcome.summary));
    RefreshUnshown(false);
}

// The body between the information bar and the status bar holds two
// columns, the splitter between them, each laid out by its own function.
void MainWindow::Layout() {
    if (!m_tree || !m_infoBar || !m_splitter || !m_filterBox || !m_properties) return;
    RECT client{};
    GetClientRect(m_window, &client);
    SendMessageW(m_statusBar, WM_SIZE, 0, 0);
    RECT status{};
    GetWindowRect(m_statusBar, &status);
    const int bar = m_infoBar->Height(client.right);
    m_infoBar->Place(client.right, bar);
    const RECT body{0, bar, client.right, std::max<LONG>(bar, client.bottom - (status.bottom - status.top))};
    const Splitter::Columns columns = m_splitter->Place(body, m_dpi);
    m_layout = BeginDeferWindowPos(8);
    LayOutLeft(columns.left);
    LayOutRight(columns.right);
    if (m_layout) EndDeferWindowPos(m_layout);
    m_layout = nullptr;
    m_properties->FitColumns();
}

// The panes move together, each drawn afresh where it lands: moved one by
// one, a pane that grew over another's old place would have its picture
// copied into the other (both columns blank after maximize and restore).
void MainWindow::Put(HWND control, int x, int y, int width, int height) {
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    if (m_layout) m_layout = DeferWindowPos(m_layout, control, nullptr, x, y, width, height, flags);
    if (!m_layout) SetWindowPos(control, nullptr, x, y, width, height, flags);
}

// The filter box above the tree.
void MainWindow::LayOutLeft(const RECT& column) {
    const int width = column.right - column.left;
    const int box = std::min<int>(m_filterBox->Height(), column.bottom - column.top);
    Put(m_filterBox->Handle(), column.left, column.top, width, box);
    Put(m_tree->Handle(), column.left, column.top + box, width, column.bottom - column.top - box);
}

// The visible elements above, the properties pane below, half each.
void MainWindow::LayOutRight(const RECT& column) {
    const int title = ScaledTo(20, m_dpi), gap = ScaledTo(4, m_dpi);
    const int width = column.right - column.left;
    const int visible = (column.bottom - column.top) / 2;
    Put(m_visibleTitle, column.left + gap, column.top + gap / 2, width - gap, title - gap);
    Put(m_visibleList, column.left, column.top + title, width, std::max<int>(0, visible - title));
    ListView_SetColumnWidth(m_visibleList, 0, std::max(0, width - ScaledTo(8, m_dpi)));
    const int top = column.top + visible;
    Put(m_properties->Title(), column.left + gap, top + gap / 2, width - gap, title - gap);
    Put(m_properties->List(), column.left, top + title, width, std::max<int>(0, column.bottom - top - title));
}

// Sizes, fonts and the tree's icons follow the DPI; the window takes the
// rectangle the system suggests for the new one. Before the window is
// first shown nothing of it is on the screen to draw again: its first
// show draws it all.
void MainWindow::OnDpiChanged(int dpi, const RECT* suggested) {
    m_dpi = dpi > 0 ? dpi : 96;
    HFONT font = MakeMessageFont(m_dpi);
    for (HWND control : {m_tree->Handle(), m_visibleTitle, m_visibleList, m_statusBar, m_filterBox->Handle(),
                         m_properties->Title(), m_properties->List()})
        SendMessageW(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                     m_shown ? TRUE : FALSE);
    m_infoBar->UseDpi(m_dpi, font);
    if (m_font) DeleteObject(m_font);
    m_font = font;
    m_tree->UseDpi(m_dpi);
    if (suggested)
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

// While a menu is open the status bar says what its highlighted item
// does; the status line comes back when the menu closes.
void MainWindow::OnMenuSelect(UINT item, UINT flags, HMENU menu) {
    std::wstring help;
    if (flags == 0xFFFF && !menu) help = m_status;
    else if (flags & MF_SEPARATOR) help.clear();
    else if ((flags & MF_POPUP) && menu == GetMenu(m_window)) help = MenuBarMenuHelp(item);
    else if (flags & MF_POPUP) help.clear();
    else if (const std::string* caption = m_openMenu ? m_openMenu->CaptionOf(item) : nullptr) help = ObjectMenuHelp(*caption);
    else help = MenuBarHelp(item);
    SendMessageW(m_statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(help.c_str()));
}

// The visible-elements query walks every element: it is asked again only
// when the command may have changed its answer, which adding an empty
// layer, the commonest command, cannot.
bool MainWindow::MayChangeVisible(const CommandOutcome& outcome) const {
    if (outcome.treeRebuilt || !outcome.changes.removed.empty() || !outcome.changes.changed.empty()) return true;
    for (ObjectHandle object : outcome.changes.added) {
        const ObjectFacts facts = m_workspace->Facts(object);
        if (!facts.isContainer || facts.rows > 0) return true;
    }
    return false;
}

void MainWindow::RefreshVisible() {
    m_visible = m_workspace ? m_workspace->VisibleElements() : std::vector<std::string>();
    // Only the count is handed over. The repaint makes the list ask for its texts again even when
    // the count is the same but the names differ.
    ListView_SetItemCountEx(m_visibleList, static_cast<int>(m_visible.size()), 0);
    InvalidateRect(m_visibleList, nullptr, TRUE);
}

void MainWindow::RefreshProperties() {
    ObjectHandle selected = m_workspace && m_tree ? m_tree->Selected() : nullptr;
    m_properties->Show(selected ? m_workspace->Properties(selected) : std::vector<Property>());
}

void MainWindow::RefreshMenuBar() {
    while (GetMenuItemCount(m_fileMenu) > 0) DeleteMenu(m_fileMenu, 0, MF_BYPOSITION);
    AppendMenuW(m_fileMenu, MF_STRING, kCommandNew, L"&New...\tCtrl+N");
    AppendMenuW(m_fileMenu, MF_STRING, kCommandOpen, L"&Open...\tCtrl+O");
    if (!m_recent.Paths().empty()) AppendMenuW(m_fileMenu, MF_SEPARATOR, 0, nullptr);
    for (size_t i = 0; i < m_recent.Paths().size(); ++i) {
        const std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + m_recent.Paths()[i];
        AppendMenuW(m_fileMenu, MF_STRING, kCommandRecentFirst + i, text.c_str());
    }
    AppendMenuW(m_fileMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m_fileMenu, MF_STRING, kCommandExit, L"E&xit");
    RefreshEditMenu();
    DrawMenuBar(m_window);
}

// Asked as the Edit menu opens, not after every command: the history is
// read from the store, and a command's update stays its own size.
void MainWindow::RefreshEditMenu() {
    const bool canUndo = m_workspace && m_workspace->CanUndo();
    const bool canRedo = m_workspace && m_workspace->CanRedo();
    EnableMenuItem(m_editMenu, kCommandUndo, MF_BYCOMMAND | (canUndo ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(m_editMenu, kCommandRedo, MF_BYCOMMAND | (canRedo ? MF_ENABLED : MF_GRAYED));
    for (UINT move : {kCommandMoveUp, kCommandMoveDown})
        EnableMenuItem(m_editMenu, move, MF_BYCOMMAND | (m_workspace ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(m_window);
}

// The title names the workspace by its file name first, as a person scans a
// task bar; the whole path is in the status line after opening.
void MainWindow::RefreshTitle(const std::wstring& path) {
    std::wstring title = L"Geo2D Layer Tree";
    if (m_workspace) {
        const size_t slash = path.find_last_of(L"\\/");
        const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        title = (path.empty() ? std::wstring(L"in-memory workspace") : name) + L" - " + title;
    }
    SetWindowTextW(m_window, title.c_str());
}

void MainWindow::SetStatus(const std::wstring& text) {
    m_status = text;
    SendMessageW(m_statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Opening shows the bar when the workspace holds objects it does not show;
// after a command the bar, unless the person closed it, follows what is
// left of them, and goes once a deletion took the last.
void MainWindow::RefreshUnshown(bool opening) {
    if (!opening && !m_infoBar->Shown()) return;
    const std::vector<UnshownObjects> unshown = m_workspace ? m_workspace->Unshown() : std::vector<UnshownObjects>();
    const bool moved = unshown.empty() ? m_infoBar->Hide() : m_infoBar->Show(FromUtf8(UnshownNotice(unshown)));
    if (moved) Layout();
}

void MainWindow::CloseWorkspace() {
    KeepView();
    m_path.clear();
    if (m_infoBar->Hide()) Layout();
    m_tree->Show(nullptr);
    m_filterBox->Clear();
    m_properties->Show({});
    m_workspace.reset();
    m_visible.clear();
    RefreshVisible();
}

void MainWindow::ChooseAndOpen(bool create) {
    if (m_inCommand) return;
    wchar_t file[MAX_PATH * 2] = {0};
    OPENFILENAMEW choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = m_window;
    choice.lpstrFilter = L"Workspaces (*.geo2d)\0*.geo2d\0All files (*.*)\0*.*\0";
    choice.lpstrFile = file;
    choice.nMaxFile = MAX_PATH * 2;
    choice.lpstrDefExt = L"geo2d";
    choice.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (create ? 0 : OFN_FILEMUSTEXIST);
    // Cancelling leaves the current workspace open, since nothing is closed before OpenWorkspace.
    if (!(create ? GetSaveFileNameW(&choice) : GetOpenFileNameW(&choice))) return;
    // A new workspace is a new file: one there already is opened by Open,
    // never overwritten here.
    if (create && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) {
        SetStatus(std::wstring(file) + L" exists already; File > Open opens it");
        return;
    }
    OpenWorkspace(file);
}

}  // namespace geo2d::desktop

namespace geo2d::desktop {

// What the person left of the workspace's view, kept for the next time it
// opens; nothing of the in-memory workspace.
void MainWindow::KeepView() {
    if (!m_workspace || m_path.empty() || !m_tree) return;
    KeptView view;
    {
        ManyReads reads(*m_workspace);
        ReadTreeView(*m_tree, *m_workspace, &view);
    }
    view.placement.length = sizeof view.placement;
    view.placed = GetWindowPlacement(m_window, &view.placement) != FALSE;
    if (!m_shown && m_showMaximized) view.placement.showCmd = SW_SHOWMAXIMIZED;
    view.split = m_splitter->Position();
    m_memory.Write(m_path, view, m_recent.Paths());
}

// The placement is the window's before it is first shown only: a
// workspace opened in a running window leaves the window where it is.
void MainWindow::RestoreView() {
    KeptView view;
    if (m_path.empty() || !m_memory.Read(m_path, &view)) return;
    {
        ManyReads reads(*m_workspace);
        RestoreTreeView(*m_tree, *m_workspace, view);
    }
    m_splitter->SetPosition(view.split);
    if (view.placed && !m_shown) {
        WINDOWPLACEMENT placement = OnAMonitor(view.placement);
        // Closed minimized from maximized, it comes back maximized.
        m_showMaximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                          (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
        placement.showCmd = SW_HIDE;
        placement.flags = 0;
        SetWindowPlacement(m_window, &placement);
    }
    Layout();
}

void MainWindow::Show(int show) {
    const bool first = !m_shown;
    m_shown = true;
    ShowWindow(m_window, first && m_showMaximized ? SW_SHOWMAXIMIZED : show);
}

}  // namespace geo2d::desktop
