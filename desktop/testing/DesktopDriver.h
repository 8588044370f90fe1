// Drives the desktop host's main window as a person does, from the test's
// own thread (the window's user-interface thread): real input messages to
// the real controls (clicks in an item's rectangle, keys to the tree view,
// keys to the popup menu while its own loop runs), and the window read back
// through the controls' own messages. Dialogs and message boxes are
// answered by a ScriptedModalAnswerer the test installs.
//
// No sleeps: every wait runs the thread's messages until the window shows
// what is waited for, bounded in time, and says whether it came.
//
// One driver per main window at a time; it watches the window's popup menus
// by subclassing it for the driver's life, and holds the display's mouse
// meanwhile (test programs run side by side on one display). Texts in and
// out are UTF-8.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "MainWindow.h"

namespace geo2d::desktop::testing {

class DesktopDriver {
public:
    explicit DesktopDriver(MainWindow& window);
    DesktopDriver(const DesktopDriver&) = delete;
    DesktopDriver& operator=(const DesktopDriver&) = delete;
    ~DesktopDriver();

    // Runs the thread's messages until condition() holds (true) or the
    // bound has passed (false).
    bool WaitUntil(const std::function<bool()>& condition, DWORD boundMilliseconds = 10000);
    // Runs the messages already queued, and what they cause.
    void Settle();

    // The item at a path of labels from the root item ("" parts are not
    // allowed): each level is reached as a person does, its parent selected
    // by a click and opened with the Right arrow key. Null when no item has
    // that label.
    HTREEITEM Reach(const std::vector<std::string>& path);
    // A left click in the middle of the item's label; waits until selected.
    bool Click(HTREEITEM item);
    // A left click on the item's check box (the point the tree view's hit
    // test calls its state image); waits until the command has run. False
    // when the item has no box or no command ran within the bound.
    bool ClickCheckBox(HTREEITEM item, DWORD boundMilliseconds = 10000);
    // A key pressed and released on the tree view.
    void PressKey(WORD key);
    // A right click on the item: its popup menu opens, and the driver
    // chooses `caption` in it with the arrow keys and Enter (an empty
    // caption: Esc). Waits until the command, if one was chosen, has run.
    // False when the menu did not open, lacked the caption, or the command
    // did not end.
    bool PickFromMenu(HTREEITEM item, const std::string& caption);
    // The same through the menu key on the selected item.
    bool PickWithMenuKey(const std::string& caption);
    // A key that runs a command on the selected item (F2, Delete, Space);
    // waits until the command has run.
    bool RunKey(WORD key);
    // Ctrl and the key, typed on the keyboard (system input to the window
    // in front, this one), as the window's shortcuts take them; waits until
    // the command has run.
    bool RunShortcut(WORD key);
    // The same with Alt (Alt+Up, Alt+Down); waits until the command has run,
    // or, when `runs` is false, until the messages have settled.
    bool RunAltKey(WORD key, bool runs = true);

    // Where on an item a drag ends: just inside its upper edge (before its
    // row), in its middle (onto it), or just inside its lower edge (after).
    enum class DropAt { Before, Onto, After };
    // A drag with the mouse, as system input: the left button pressed on
    // the item's label, the pointer moved in small steps to the point of
    // `to` that `where` says, and released there. Waits until a command ran
    // (a move, or a refused one that reported), or, when `runs` is false,
    // until the messages have settled. False when no command ran.
    bool Drag(HTREEITEM from, HTREEITEM to, DropAt where, bool runs = true);
    // The same drag, held at `to` before the release: hovering() is called
    // once the window has shown where the drop would go (for a picture),
    // then the button is released there, or, when drop is false, Esc is
    // pressed first and nothing is dropped. False when a command did not
    // run (drop), or did (no drop).
    bool DragAndHold(HTREEITEM from, HTREEITEM to, DropAt where, const std::function<void()>& hovering, bool drop);
    // Ctrl and the key typed on the keyboard (N: File > New, O: File >
    // Open); in the common file dialog that opens (a dialog of this thread
    // owned by the window), fileName typed into its file-name box and Enter
    // pressed, all as system input. Waits until the dialog has gone. False
    // when no dialog came, it had no file-name box, or it was still open
    // after the bound (it is then cancelled).
    bool ChooseFile(WORD key, const std::string& fileName);
    // The File menu opened from the keyboard (Alt+F) and the item with text
    // `caption` (as the menu holds it, '&' included) chosen with the arrow
    // keys and Enter. False when the menu did not open or lacked the item.
    bool ChooseFromFileMenu(const std::string& caption) { return ChooseFromMenuBar('F', caption); }
    // The same for the menu bar's menu whose access key is `key` ('H': Help).
    bool ChooseFromMenuBar(WORD key, const std::string& caption);
    // The same with the mouse: a click on the menu bar's item `menu` (its
    // text, '&' included), then a click on the item `caption` of the menu
    // that opens. False when either was not there.
    bool ClickInMenuBar(const std::string& menu, const std::string& caption);

    // For a dialog of the desktop's own that runs its modal loop inside a
    // command (the Modules window): open() starts it; once a dialog of this
    // thread owned by the main window with this caption (UTF-8) is shown,
    // act(dialog) is called once, from a timer inside the dialog's loop, and
    // closes it as a person does. False when no such dialog came or it was
    // still open after the bound (it is then cancelled).
    bool WithDialog(const std::string& caption, const std::function<void()>& open,
                    const std::function<void(HWND)>& act);
    // Keys and clicks as system input, to the window in front: a key pressed
    // and released; a left click at a point of the screen.
    static bool TypeKey(WORD key);
    static bool ClickAt(POINT screen);
    // Every row of a report-view list, each column's text (UTF-8), and its
    // column headings.
    static std::vector<std::vector<std::string>> ListRows(HWND list);
    static std::vector<std::string> ListHeadings(HWND list);

    // A left click on the item's label with Ctrl, Shift or both held, the
    // keys and the mouse as system input; waits until the item is focused.
    bool ClickWith(HTREEITEM item, bool control, bool shift);
    // A key typed on the keyboard with Shift held, as system input to the
    // tree in front.
    void TypeWithShift(WORD key);
    // Whether the item shows itself selected (TVIS_SELECTED, as an
    // assistive tool reads it through TVM_GETITEM).
    bool IsSelected(HTREEITEM item) const;
    // The labels of the items that show themselves selected, top down over
    // every item the control holds.
    std::vector<std::string> SelectedLabels() const;
    // The item at a path of labels among the items the control holds, found
    // without any input; null when there is none.
    HTREEITEM Find(const std::vector<std::string>& path) const;
    // The splitter dragged dx pixels with the mouse, as system input: a
    // press in its middle, moves a few pixels at a time, the release.
    bool DragSplitter(int dx);
    // The window's system menu opened from the keyboard (Alt+Space) and its
    // item of the command (SC_MAXIMIZE, SC_RESTORE, SC_CLOSE) chosen with
    // the arrow keys and Enter; waits until the window is maximized,
    // restored or gone.
    bool ChooseFromSystemMenu(UINT command);
    // Called while a popup menu is open, once the item the driver goes for
    // is highlighted and before it is chosen.
    void OnWantedHighlighted(std::function<void()> highlighted) { m_highlighted = std::move(highlighted); }
    // How many pixels of a window, as the screen shows it, differ from the
    // colour of its first pixel (its background): 0 for a window drawn blank.
    static int Ink(HWND window);
    // The key typed with the modifier keys held (VK_CONTROL, VK_SHIFT), as
    // system input; the messages it causes are run.
    bool TypeWith(const std::vector<WORD>& modifiers, WORD key);
    static std::string TextOf(HWND window);
    // Ctrl+F typed on the keyboard, then each character of text (UTF-8) as
    // a key of its own, all as system input; waits until the filter box
    // holds the text. False when the caret did not go into the box or the
    // text did not come (DesktopDriverFilter.cpp).
    bool TypeFilter(const std::string& text);
    // A key typed on the keyboard, to the control with the focus; waits
    // until the window has handled it.
    void TypeToFocus(WORD key);
    std::string FilterText() const;
    // The control with the keyboard focus is the filter box; the tree.
    bool FilterHasFocus() const;
    bool TreeHasFocus() const;
    // The properties pane's title and rows (property, value), read from its
    // controls.
    std::string PropertiesTitle() const;
    std::vector<std::vector<std::string>> PropertiesRows() const;

    // The items of the last popup menu, in order: captions, "-" for a
    // separator, "caption >" for a submenu, "caption (greyed)" for one that
    // cannot be chosen.
    const std::vector<std::string>& LastMenu() const { return m_lastMenu; }
    // Called once each popup menu is shown, before the driver acts on it.
    void OnMenuShown(std::function<void()> shown) { m_menuShown = std::move(shown); }
    // The window that owned the last popup menu.
    HWND LastMenuOwner() const { return m_lastMenuOwner; }

    // The tree as the control holds it, one item a line, indented two
    // blanks a level: "label", "label (hidden)" for an object whose check
    // box is clear, "(greyed)" after it for one drawn greyed, "+" at the end
    // of an item with rows not yet shown (collapsed).
    std::string TreeText() const;
    std::string Label(HTREEITEM item) const;
    // The item's state image, as an assistive tool reads it through
    // TVM_GETITEM: 0 no check box, 1 clear, 2 checked.
    int CheckBox(HTREEITEM item) const;
    bool IsHidden(HTREEITEM item) const;
    bool IsGreyed(HTREEITEM item) const;
    // The index of the item's icon in the tree's image list (TreeIcons.h).
    int Icon(HTREEITEM item) const;
    // The information bar's text, lines apart by "\n", as a person reads it:
    // "" unless the bar is on the screen, above the tree.
    std::string InfoBarText() const;
    // A left click on the bar's Close button; waits until the bar has gone.
    bool CloseInfoBar();
    // The side pane's rows and the status bar's text.
    std::vector<std::string> VisiblePane() const;
    std::string Status() const;
    std::string Title() const;
    // How many commands the window has run so far.
    int CommandsRun() const;

private:
    static LRESULT CALLBACK WatchProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void CALLBACK FileDialogTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
    static void CALLBACK OwnDialogTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
    void StepOwnDialog();
    HWND OwnedDialog(const std::wstring& caption) const;
    void ClickMenuItem(HMENU menu, int position, HWND menuWindow);
    void StepFileDialog();
    HWND FileDialog() const;
    void StepMenu(HWND menuWindow);
    bool OpenMenuAndChoose(const std::function<void()>& open, const std::string& caption,
                           const std::function<bool()>& chosen);
    void PostClick(HTREEITEM item, UINT down, UINT up, WPARAM buttons);
    void PostClickAt(POINT point, UINT down, UINT up, WPARAM buttons);

    MainWindow& m_window;
    HANDLE m_mouse;
    WNDPROC m_original = nullptr;
    std::string m_wanted;
    bool m_menuPending = false;
    bool m_menuOpened = false;
    bool m_menuFailed = false;
    bool m_inMenu = false;
    bool m_menuEntered = false;
    bool m_menuCancelled = false;
    int m_menuSteps = 0;
    std::vector<std::string> m_lastMenu;
    std::function<void()> m_menuShown;
    std::function<void()> m_highlighted;
    HWND m_lastMenuOwner = nullptr;
    int m_menuCommands = 0;  // WM_COMMANDs from a menu the window has had
    enum class FileStage { Idle, Waiting, Typed, Failed };
    FileStage m_fileStage = FileStage::Idle;
    std::wstring m_fileName;
    DWORD m_fileStart = 0;
    bool m_menuByMouse = false;
    enum class DialogStage { Idle, Waiting, Acted, Failed };
    DialogStage m_dialogStage = DialogStage::Idle;
    std::wstring m_dialogCaption;
    std::function<void(HWND)> m_dialogAct;
    DWORD m_dialogStart = 0;
    // When the last drag pressed the button (GetTickCount).
    DWORD m_lastDragPress = 0;
};

}  // namespace geo2d::desktop::testing
