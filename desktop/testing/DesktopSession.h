// A person at the desktop host, for tests written against the framework's
// headers (which cannot meet the real Windows headers in one translation
// unit): a main window on a workspace, driven through DesktopDriver's real
// input, in plain types. Objects are named by their path of tree labels
// from the root ({"二维图层", "Roads"}); texts in and out are UTF-8.
//
// Everything runs on the test's thread, the window's user-interface
// thread; dialogs and message boxes are answered by the answerer the test
// installs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {
class MainWindow;
class WorkspaceOpener;
}  // namespace geo2d::desktop

namespace geo2d::desktop::testing {

class DesktopDriver;

enum class Key { Rename, Delete, Space, Menu, Undo, Redo };

// How a person reaches a menu item, and how a dialog is closed.
enum class By { Keyboard, Mouse };
enum class Closing { Escape, Enter, CloseButton, CloseBox };

// A report-view list as its control holds it.
struct ListView {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;  // rows[r][c]
};

// The Modules window as it showed itself.
struct ModulesView {
    std::string summary;
    std::string refusedTitle;
    ListView loaded;
    ListView refused;
    bool focusOnLoaded = false;  // the loaded modules' list had the focus
};

class DesktopSession {
public:
    // Opens the workspace at path (UTF-8; empty: in memory) through opener
    // in a new main window, shown.
    DesktopSession(WorkspaceOpener& opener, const std::string& path);
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession();

    // Whether the workspace opened; the status bar says why not.
    bool Opened() const;
    // The main window's handle (an HWND).
    void* Window() const;

    // Right-clicks the object's item and chooses caption in its popup menu
    // (UTF-8; empty: Esc). False when the item, the menu or the caption was
    // not there, or the command did not end.
    bool Pick(const std::vector<std::string>& path, const std::string& caption);
    // Selects the object's item with a click and presses the key (F2,
    // Delete, Space, the menu key) on the tree. False when the item was
    // not there or no command ran.
    bool Press(const std::vector<std::string>& path, Key key, const std::string& menuCaption = std::string());
    // A left click on the object's check box. False when the item or its
    // box was not there, or no command ran.
    bool ClickCheckBox(const std::vector<std::string>& path);
    // Several objects at once. The items are found among those the tree
    // holds, without a click on the way (Tree() opens them all), so that
    // nothing changes the selection but the input named:
    // a click on the object's label with Ctrl, Shift or both held, as
    // system input; false when the item was not there;
    bool ClickWith(const std::vector<std::string>& path, bool control, bool shift);
    // Shift and a key (a virtual key code: an arrow, Home, End) typed on
    // the tree;
    void TypeWithShift(int key);
    // the labels of the items that show themselves selected, top down;
    std::vector<std::string> Selected() const;
    // Delete or Space on the tree as it is; false when no command ran;
    bool PressOnTree(Key key);
    // a right click on the object's item and caption chosen in its menu
    // (empty: Esc), and a click on its check box; false as Pick and
    // ClickCheckBox.
    bool PickOnItem(const std::vector<std::string>& path, const std::string& caption);
    bool ClickCheckBoxOnItem(const std::vector<std::string>& path);
    // a key (a virtual key code) pressed on the tree, and what it causes run;
    void TypeOnTree(int key);
    // the tree as Tree() draws it, without opening anything.
    std::string TreeAsItIs() const;

    // Ctrl+Z, Ctrl+Y: through the window's keyboard shortcuts. False when no command ran.
    bool Shortcut(Key key);
    // A drag with the mouse of the object's item to the item of `to`: just
    // inside its upper edge, its middle or just inside its lower edge.
    // False when an item was not there or no command ran (runs: the drop
    // should run one; otherwise, that it ran none).
    enum class Drop { Before, Onto, After };
    bool Drag(const std::vector<std::string>& path, const std::vector<std::string>& to, Drop where, bool runs = true);
    // The same, held over `to` until hovering() has run (DesktopDriver::
    // DragAndHold); dropped there, or given up with Esc.
    bool DragAndHold(const std::vector<std::string>& path, const std::vector<std::string>& to, Drop where,
                     const std::function<void()>& hovering, bool drop);
    // Selects the object's item with a click and types Alt+Up (up) or
    // Alt+Down. False when the item was not there or, as runs says, a
    // command did not run (or did).
    bool AltArrow(const std::vector<std::string>& path, bool up, bool runs = true);

    // File > New (Ctrl+N) or File > Open (Ctrl+O), the file's path typed
    // into the file dialog (UTF-8; '/' or a backslash between folders). False when
    // the dialog did not come or did not end.
    bool NewWithDialog(const std::string& path);
    bool OpenWithDialog(const std::string& path);
    // The File menu's entry of a recent workspace chosen from the keyboard:
    // the n-th (from 1) of the list, which shows path. False when the menu
    // lacked it.
    bool OpenRecent(int n, const std::string& path);
    // The main window's title.
    std::string Title() const;
    // Help > Modules... chosen, the Modules window read through its
    // controls' messages (and shown(its HWND) called, when given) and
    // closed. False when the menu item was not reached, the window did not
    // come or did not go.
    bool ReadModulesWindow(By by, Closing closing, ModulesView* view,
                           const std::function<void(void*)>& shown = nullptr);
    // A menu bar item chosen from the keyboard: the menu's access key
    // ('H') and the item's text, '&' included. False when it was not there.
    bool ChooseFromMenuBar(char key, const std::string& caption);

    // The splitter dragged dx pixels with the mouse; the window maximized
    // (true) or restored through its system menu. False when it did not
    // follow.
    bool DragSplitter(int dx);
    bool Maximize(bool maximized);

    // The tree as DesktopDriver::TreeText draws it, every item opened first
    // by the keyboard (the numeric keypad's '*' on the root).
    std::string Tree();
    std::vector<std::string> VisiblePane() const;
    std::string Status() const;
    // The information bar above the tree as a person reads it ("" when it
    // is not there), and its Close button clicked.
    std::string InfoBar() const;
    bool CloseInfoBar();
    const std::vector<std::string>& LastMenu() const;
    // Called once each popup menu is shown, before it is acted on.
    void OnMenuShown(std::function<void()> shown);
    // Called while a menu is open, once the item to be chosen is highlighted.
    void OnItemHighlighted(std::function<void()> highlighted);
    // The filter box: Ctrl+F and the text typed key by key (UTF-8); the
    // text put in at once, as a paste puts it; Esc typed in it. False when
    // the caret did not reach the box, or Esc left text in it or the focus
    // out of the tree (DesktopSessionFilter.cpp).
    bool TypeFilter(const std::string& text);
    void PasteFilter(const std::string& text);
    // The keyboard focus put into the box, as a click puts it.
    void FocusFilter();
    bool EscapeFilter();
    // The tree as the control shows it now, nothing opened first.
    std::string ShownTree() const;
    // The object's item clicked, and the properties pane's rows (property,
    // value) once it has followed. Empty when the item was not there.
    std::vector<std::vector<std::string>> Properties(const std::vector<std::string>& path);

    // The object of the item at path, reached as Pick reaches it; null when
    // it is not there. Then its menu item caption run as one command as the
    // window runs a pick, everything after it shown, without the menu.
    ObjectHandle Object(const std::vector<std::string>& path);
    void RunCommand(ObjectHandle object, const std::string& caption);
    // The tree brought in line with a command run on the workspace itself.
    void ShowChanges(const CommandOutcome& outcome);
    // The workspace the window shows; null when none.
    DesktopWorkspace* Workspace() const;
    // The root item's label.
    std::string RootLabel() const;
    // How many items the tree view holds.
    size_t Items() const;

private:
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<DesktopDriver> m_driver;
    bool m_opened = false;
};

}  // namespace geo2d::desktop::testing
