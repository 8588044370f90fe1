// The desktop host's main window: the workspace tree in the left column,
// the visible elements in the right, a splitter between them
// (Splitter.h), the last command's result in the status bar (or, while a
// menu item is highlighted, what it does), and above them an information
// bar while the workspace holds objects it does not show (InfoBar.h); File
// (New, Open, the recent workspaces, Exit), Edit (Undo, Redo), View (Expand
// All, Collapse All, Move Splitter) and Help (Modules, About) in the menu
// bar. It lays itself out for its monitor's DPI, and keeps each workspace
// file's view across restarts (WorkspaceMemory.h). Once
// it runs, it tells the person of the modules its opener refused
// (ModulesWindow.h). A right click on an object, or the menu key, opens the
// object's popup menu; F2 renames, Delete deletes, and a click on an
// item's check box or Space shows or hides the object through the same
// menu items. With several objects selected (Ctrl and Shift), show, hide
// and delete act on all of them as one command (MainWindowSelection.cpp).
// Every pick runs as one
// command of the workspace, its dialogs and message boxes owned by this
// window, and afterwards only the tree items it changed are updated.
//
// Dragging an item moves its object between two rows or into the layer it
// is dropped on (TreeDrag.h), and Alt+Up and Alt+Down (also in the Edit
// menu) move the selected one among its siblings (MainWindowMove.cpp); a
// move the workspace refuses says why in the status bar.
//
// The window owns the workspace it shows and opens others through its
// WorkspaceOpener. States: no workspace (after a failed open) or one; a
// command runs only with one, and never while another runs.
//
// Everything runs on the user-interface thread that made the window.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopWorkspace.h"
#include "FilterBox.h"
#include "InfoBar.h"
#include "PropertiesPane.h"
#include "RecentWorkspaces.h"
#include "SeveralObjects.h"
#include "Splitter.h"
#include "WorkspaceMemory.h"
#include "WorkspaceTree.h"

namespace geo2d::desktop {

class ObjectMenu;
class TreeDrag;

// Command ids of the menu bar.
enum MainCommand : UINT {
    kCommandNew = 100,
    kCommandOpen,
    kCommandExit,
    kCommandUndo,
    kCommandRedo,
    kCommandModules,
    kCommandAbout,
    kCommandExpandAll,
    kCommandCollapseAll,
    kCommandMoveSplitter,
    kCommandMoveUp,
    kCommandMoveDown,
    kCommandRecentFirst = 200,  // + index in RecentWorkspaces
    kCommandFind = 300,         // Ctrl+F: the caret into the filter box
};

// Child ids.
enum MainChild : int { kTreeId = 1, kVisibleListId = 2, kStatusBarId = 3, kVisibleTitleId = 4, kInfoBarId = 5,
                       kSplitterId = 6 };
enum FilterChild : int { kFilterBoxId = 30, kPropertiesTitleId = 31, kPropertiesListId = 32 };

class MainWindow {
public:
    // Makes the window (not yet shown). recentKey: where the recent list is
    // kept (see RecentWorkspaces). The opener is borrowed for the window's life.
    MainWindow(WorkspaceOpener& opener, std::wstring recentKey);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // Opens a workspace (path empty: in memory) in place of the current one.
    // False when it could not be opened; the status bar says why and the
    // window shows no workspace.
    bool OpenWorkspace(const std::wstring& path);

    // Shows the window for the first time: as the workspace's kept
    // placement left it (maximized too), else as show (ShowWindow's).
    void Show(int show);

    // Called once the window is destroyed (the program ends its loop).
    void OnClosed(std::function<void()> closed) { m_closed = std::move(closed); }

    HWND Handle() const { return m_window; }
    HWND TreeHandle() const { return m_tree ? m_tree->Handle() : nullptr; }
    HWND VisibleList() const { return m_visibleList; }
    HWND StatusBar() const { return m_statusBar; }
    HWND VisibleTitle() const { return m_visibleTitle; }
    HWND SplitterHandle() const { return m_splitter->Handle(); }
    // The DPI the window is laid out for.
    int Dpi() const { return m_dpi; }
    HWND FilterBoxHandle() const { return m_filterBox ? m_filterBox->Handle() : nullptr; }
    HWND PropertiesList() const { return m_properties ? m_properties->List() : nullptr; }
    const InfoBar& Bar() const { return *m_infoBar; }
    WorkspaceTree& Tree() { return *m_tree; }
    DesktopWorkspace* Workspace() const { return m_workspace.get(); }
    const RecentWorkspaces& Recent() const { return m_recent; }
    // How many commands (picks, undos, redos) have run and been shown.
    int CommandsRun() const { return m_commandsRun; }

    // Keyboard shortcuts of the menu bar; call for each message of the
    // thread's loop before translating it. True when it was one.
    bool TranslateShortcut(MSG& msg);

    // The menu item caption of object as one command, with everything
    // after it (tree, side pane, status bar, Edit menu).
    void RunCommand(ObjectHandle object, const std::string& caption);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnNotify(NMHDR& header, LRESULT* result);
    void OnCommand(UINT id);
    void OnContextMenu(HWND from, LPARAM at);
    bool OnTreeKey(WORD key);
    void ToggleVisibility(ObjectHandle object);
    void ShowObjectMenu(ObjectHandle object, POINT at);
    void RunFirstOffered(ObjectHandle object, const std::vector<std::string>& captions);
    bool ActsOnSelection(ObjectHandle object) const;
    void ShowSelectionMenu(ObjectHandle object, POINT at);
    void RunOnSelection(GroupAction action);
    void RunPicks(const std::vector<ObjectPick>& picks, GroupAction action);
    void AfterCommand(const CommandOutcome& outcome);
    void Layout();
    void LayOutLeft(const RECT& column);
    void LayOutRight(const RECT& column);
    // Puts a child of a column at its place (client coordinates), as part
    // of the layout under way.
    void Put(HWND control, int x, int y, int width, int height);
    void OnDpiChanged(int dpi, const RECT* suggested);
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    void KeepView();
    void RestoreView();
    // The workspace just opened at full (null: it could not be, for the
    // reason error) shown in the tree and the panes.
    bool ShowWorkspace(const std::wstring& full, std::unique_ptr<DesktopWorkspace> workspace, const std::string& error);
    bool MayChangeVisible(const CommandOutcome& outcome) const;
    void RefreshVisible();
    void RefreshProperties();
    void RefreshMenuBar();
    void RefreshEditMenu();
    void RefreshTitle(const std::wstring& path);
    void RefreshUnshown(bool opening);
    void SetStatus(const std::wstring& text);
    void ChooseAndOpen(bool create);
    void CloseWorkspace();
    // Moving objects (MainWindowMove.cpp): a drop of a drag, and Alt+Up or
    // Alt+Down on the selected object (step -1 or 1 among its siblings of
    // its kind).
    void MoveObject(ObjectHandle object, ObjectHandle parent, long position);
    void MoveSelected(int step);

    WorkspaceOpener& m_opener;
    RecentWorkspaces m_recent;
    std::unique_ptr<DesktopWorkspace> m_workspace;
    HWND m_window = nullptr;
    HWND m_visibleTitle = nullptr;
    HWND m_visibleList = nullptr;
    HWND m_statusBar = nullptr;
    HMENU m_fileMenu = nullptr;
    HMENU m_editMenu = nullptr;
    HACCEL m_shortcuts = nullptr;
    std::unique_ptr<WorkspaceTree> m_tree;
    std::unique_ptr<InfoBar> m_infoBar;
    std::unique_ptr<Splitter> m_splitter;
    WorkspaceMemory m_memory;
    std::wstring m_path;  // the workspace's full path; empty in memory or none
    int m_dpi = 96;
    HDWP m_layout = nullptr;  // the moves of the layout under way
    HFONT m_font = nullptr;  // owned: the message font at m_dpi
    bool m_shown = false;
    bool m_showMaximized = false;  // the kept placement, until Show
    const ObjectMenu* m_openMenu = nullptr;  // the object menu being tracked
    std::wstring m_status;  // the status line, which menu help stands in for
    std::unique_ptr<TreeDrag> m_drag;
    std::unique_ptr<FilterBox> m_filterBox;
    std::unique_ptr<PropertiesPane> m_properties;
    std::vector<std::string> m_visible;  // CP936, the side pane's rows
    std::wstring m_shownRow;             // the text handed out for one row
    bool m_inCommand = false;
    int m_commandsRun = 0;
    std::function<void()> m_closed;
};

}  // namespace geo2d::desktop
