// The in-memory window backend: windows that exist only as state, with the
// procedures of the window classes our dialogs use (the dialog manager,
// push buttons, static texts, edit boxes, report-view list views). Nothing
// is drawn; everything a user could see is read back through messages.
//
// Geometry: dialog units become pixels with base units of 6 x 12 pixels
// (x * 6 / 4, y * 12 / 8). A list view has a header of kHeaderHeight pixels
// and rows of kRowHeight pixels; it does not scroll, so a row past the
// bottom of the client area is still where its rectangle says. A click
// anywhere across a row's band hits that row.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mfc/afxcmn.h"
#include "platform/mfc/Internal.h"
#include "platform/mfc/MemoryWindowBackend.h"

namespace geo2d::mfc {
namespace {

// Every window is a Window record found by its handle in one map, and RunModal creates a dialog's
// records from its template, lets the events object act on them and then destroys them. Input such
// as a click or typed text is sent with ::SendMessage; WindowProcedure answers the text messages
// first and passes the rest to the procedure for the window's class. Controls report back to their
// parent with WM_COMMAND or WM_NOTIFY while the original message is still being handled. A handler
// may therefore send messages to the same control before the procedure returns, which is why state
// is changed before the parent is told.
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 16;
constexpr int kCharWidth = 6;
constexpr COLORREF kWindowColour = 0xFFFFFF;
constexpr COLORREF kWindowTextColour = 0x000000;

// Chosen once, when the window is created. Windows of class Other still answer the text messages,
// and 0 to the rest.
enum class WindowClass { Dialog, Button, Static, Edit, ListView, Other };

struct ListColumn {
    std::string heading;
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
};

struct ListRow {
    // There is at least one entry even when the list has no columns, because the first is the
    // item's own text.
    std::vector<std::string> texts;  // by column
    UINT state = 0;
    LPARAM lParam = 0;
    int image = 0;
};

struct Window {
    WindowClass windowClass = WindowClass::Other;
    HWND handle = nullptr;
    HWND parent = nullptr;
    int id = 0;
    DWORD style = 0;
    std::string text;
    RECT rect{0, 0, 0, 0};  // pixels, in the parent's client area
    // In template order, which decides which child wins when ids repeat and which default button
    // is found first.
    std::vector<HWND> children;
    // Edit boxes: the selection, in bytes.
    int selStart = 0;
    // One past the last selected byte and never below selStart; when the two are equal they mark
    // the caret.
    int selEnd = 0;
    // List views.
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    COLORREF bkColor = kWindowColour;
    COLORREF textColor = kWindowTextColour;
    COLORREF textBkColor = kWindowColour;
    DWORD extendedStyle = 0;
    // The row chosen last by click or arrow key, -1 for none. Insertions and deletions shift it so
    // that it stays with its row.
    int selectionMark = -1;
    // Dialogs: the EndModal result; IDCANCEL until one is given.
    INT_PTR modalResult = IDCANCEL;
};

// The loop stops at the end of the shorter name, and the last comparison is true only if both
// ended there: "Edit" against "Editor" leaves a terminator against 'o'. The casts are needed
// because tolower is undefined for negative char values.
bool SameClass(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

WindowClass ClassOf(const char* className) {
    if (SameClass(className, "Button")) return WindowClass::Button;
    if (SameClass(className, "Static")) return WindowClass::Static;
    if (SameClass(className, "Edit")) return WindowClass::Edit;
    if (SameClass(className, WC_LISTVIEWA)) return WindowClass::ListView;
    return WindowClass::Other;
}

// Each edge is converted and rounded down by itself, so a width can differ by a pixel from the
// converted cx. With x = 17 and cx = 29 the left edge is 102 / 4 = 25 and the right 276 / 4 = 69,
// a width of 44, where 29 units alone would give 43.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
    return RECT{x * 6 / 4, y * 12 / 8, (x + cx) * 6 / 4, (y + cy) * 12 / 8};
}

// The caller sets the code; this adds the sender. The header is the first member of the larger
// notification structures, so its address is also theirs and the parent can cast lParam to the
// full type. The structure may live on the caller's stack, since the call returns only when the
// parent is done.
LRESULT Notify(const Window& w, NMHDR* header) {
    header->hwndFrom = w.handle;
    header->idFrom = static_cast<UINT_PTR>(w.id);
    return ::SendMessage(w.parent, WM_NOTIFY, static_cast<WPARAM>(w.id), reinterpret_cast<LPARAM>(header));
}

void Command(const Window& w, WORD code) {
    ::SendMessage(w.parent, WM_COMMAND, MAKEWPARAM(w.id, code), reinterpret_cast<LPARAM>(w.handle));
}

// Copies at most size - 1 bytes and always terminates a usable buffer; the count returned leaves
// out the terminator. A text of 300 bytes in a buffer of 256 gives 255, which is how a caller can
// tell that it may have been cut.
int CopyText(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

class MemoryWindowBackend final : public WindowBackend {
public:
    // The loop of a window in memory has no queue: the answerer acts as soon
    // as the dialog is initialised, and the dialog goes when it returns.
    INT_PTR RunModal(const DialogResource& resource, HINSTANCE, HWND owner, ModalEvents& events) override {
        HWND dialog = CreateDialogWindow(resource, owner);
        // A guard object, so that the dialog and its controls are also destroyed when a handler
        // throws.
        struct Destroyer {
            MemoryWindowBackend& backend;
            HWND dialog;
            ~Destroyer() { backend.DestroyWindow(dialog); }
        } destroyer{*this, dialog};
        // When Opened answers false the input step is skipped, and the result is whatever stands
        // in modalResult by then.
        if (events.Opened(dialog)) events.WaitingForInput();
        // The value is read before the guard's destructor runs, while the dialog's record still
        // exists.
        return Find(dialog)->modalResult;
    }

    // Only notes the result. The windows stay until RunModal returns, so the handler that ended
    // the dialog can go on using its controls; a second call replaces the first result.
    void EndModal(HWND dialog, INT_PTR result) override {
        if (Window* w = Find(dialog)) w->modalResult = result;
    }

    void Subclass(HWND) override {}

    bool IsWindow(HWND window) const override { return Find(window) != nullptr; }

    LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        Window* w = Find(window);
        // A handle that is null or belongs to a destroyed window is answered with 0, so late
        // messages do no harm to the map.
        if (!w) return 0;
        LRESULT result = 0;
        if (TextMessage(*w, message, wParam, lParam, &result)) return result;
        switch (w->windowClass) {
            case WindowClass::Dialog: return DialogProc(*w, message, wParam, lParam);
            case WindowClass::Button: return ButtonProc(*w, message);
            case WindowClass::Edit: return EditProc(*w, message, wParam, lParam);
            case WindowClass::ListView: return ListProc(*w, message, wParam, lParam);
            default: return 0;
        }
    }

    HWND GetDlgItem(HWND dialog, int id) const override {
        const Window* w = Find(dialog);
        if (!w) return nullptr;
        // The first child with the id is returned. Labels that share the id -1 cannot be told
        // apart this way, but Children gives them all.
        for (HWND child : w->children)
            if (Find(child)->id == id) return child;
        return nullptr;
    }

    int GetDlgCtrlID(HWND window) const override {
        const Window* w = Find(window);
        return w ? w->id : 0;
    }

    HWND GetParent(HWND window) const override {
        const Window* w = Find(window);
        return w ? w->parent : nullptr;
    }

    std::vector<HWND> Children(HWND dialog) const override {
        const Window* w = Find(dialog);
        return w ? w->children : std::vector<HWND>();
    }

    RECT ClientRect(HWND window) const override {
        const Window* w = Find(window);
        if (!w) return RECT{0, 0, 0, 0};
        // The whole rectangle moved to the origin: windows in memory have no borders or caption to
        // take off.
        return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    }

    void Click(HWND window, POINT at) override {
        // Each coordinate is packed into 16 bits; the list view reads them back as short, so
        // negative positions survive.
        LPARAM position = MAKELPARAM(at.x, at.y);
        ::SendMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, position);
        ::SendMessage(window, WM_LBUTTONUP, 0, position);
    }

    // A key on a control goes to the control; on the dialog, to the dialog
    // manager, which knows Enter and Esc.
    void PressKey(HWND window, WORD key) override {
        ::SendMessage(window, WM_KEYDOWN, key, 0);
        ::SendMessage(window, WM_KEYUP, key, 0);
    }

    // The button itself then sends BN_CLICKED to its parent, unless it is disabled.
    void PushButton(HWND button) override { ::SendMessage(button, BM_CLICK, 0, 0); }

    void SystemCommand(HWND window, WPARAM command) override { ::SendMessage(window, WM_SYSCOMMAND, command, 0); }

    void Type(HWND edit, const std::string& text) override {
        // The caret is first put at the end, so the text is appended whatever was selected. It
        // goes in as one replacement and causes one EN_CHANGE, not one for each character.
        LPARAM end = ::GetWindowTextLengthA(edit);
        ::SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
        ::SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }

    void Clear(HWND edit) override {
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ::SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
    }

private:
    HWND CreateDialogWindow(const DialogResource& resource, HWND owner) {
        // The owner becomes the dialog's parent but does not get it as a child, so destroying the
        // owner's record leaves the dialog to its own RunModal.
        Window& dialog = NewWindow(WindowClass::Dialog, owner);
        dialog.style = resource.style;
        dialog.text = resource.caption ? resource.caption : "";
        dialog.rect = DialogUnitsToPixels(resource.x, resource.y, resource.cx, resource.cy);
        HWND dialogHandle = dialog.handle;
        for (std::size_t i = 0; i < resource.controlCount; ++i) {
            const DialogControlResource& c = resource.controls[i];
            Window& control = NewWindow(ClassOf(c.className), dialogHandle);
            control.id = c.id;
            control.style = c.style;
            control.text = c.text ? c.text : "";
            control.rect = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
            // A control is listed only after its fields are set, and in template order.
            Find(dialogHandle)->children.push_back(control.handle);
        }
        return dialogHandle;
    }

    // Children first, each forgotten by the framework before it goes.
    // Allocates nothing, since it runs on the way out of a modal loop that
    // an exception may be leaving: a child's destruction erases only the
    // child's own entry, so the parent's list can be walked in place.
    void DestroyWindow(HWND window) {
        Window* w = Find(window);
        if (!w) return;
        for (HWND child : w->children) DestroyWindow(child);
        ForgetWindow(window);
        m_windows.erase(window);
    }

    Window& NewWindow(WindowClass windowClass, HWND parent) {
        auto window = std::make_unique<Window>();
        window->windowClass = windowClass;
        window->parent = parent;
        // Handles are never reused, so a stale one finds nothing.
        window->handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(++m_lastHandle) << 4);
        // The reference stays valid when later insertions rehash the map, because the map holds
        // pointers and the record itself does not move.
        Window& ref = *window;
        m_windows.emplace(ref.handle, std::move(window));
        return ref;
    }

    // A const method that still gives a changeable Window, since the map's constness does not
    // reach through the unique_ptr.
    Window* Find(HWND window) const {
        auto it = m_windows.find(window);
        return it == m_windows.end() ? nullptr : it->second.get();
    }

    // WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, for every class.
    static bool TextMessage(Window& w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        // The return value says whether the message was handled, and the answer goes through
        // result. The two are separate because 0 is a proper answer, such as the length of an
        // empty text.
        switch (message) {
            case WM_SETTEXT: {
                LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
                std::string value = text ? text : "";
                // Setting the text an edit box already has sends no EN_CHANGE, so a handler that
                // writes the same value back does not call itself without end.
                bool changed = value != w.text;
                w.text = value;
                // Offsets into the old text could lie past the end of the new one.
                w.selStart = w.selEnd = 0;
                if (changed && w.windowClass == WindowClass::Edit) Command(w, EN_CHANGE);
                *result = TRUE;
                return true;
            }
            case WM_GETTEXT:
                *result = CopyText(w.text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
                return true;
            case WM_GETTEXTLENGTH:
                *result = static_cast<LRESULT>(w.text.size());
                return true;
            default:
                return false;
        }
    }

    // The dialog manager: the default button, Enter, Esc and the close box.
    LRESULT DialogProc(Window& w, UINT message, WPARAM wParam, LPARAM) {
        switch (message) {
            case DM_GETDEFID: return MAKELONG(DefaultButtonId(w), DC_HASDEFID);
            case WM_SYSCOMMAND:
                // The low four bits of a system command are for the system's own use and are
                // masked off before comparing. The close box then goes through WM_CLOSE to the
                // same IDCANCEL command as Esc.
                if ((wParam & 0xFFF0) == SC_CLOSE) ::SendMessage(w.handle, WM_CLOSE, 0, 0);
                return 0;
            case WM_CLOSE: SendButtonCommand(w.handle, IDCANCEL); return 0;
            case WM_KEYDOWN:
                if (wParam == VK_RETURN) {
                    LRESULT defId = ::SendMessage(w.handle, DM_GETDEFID, 0, 0);
                    // The high word says whether the low word holds a button id; without it Enter
                    // falls back to IDOK.
                    SendButtonCommand(w.handle, HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK);
                } else if (wParam == VK_ESCAPE) {
                    SendButtonCommand(w.handle, IDCANCEL);
                }
                return 0;
            default: return 0;
        }
    }

    int DefaultButtonId(const Window& dialog) const {
        for (HWND child : dialog.children) {
            const Window* c = Find(child);
            // The button type is a number in the masked bits, not a flag: testing the bit of
            // BS_DEFPUSHBUTTON (1) would also accept BS_AUTOCHECKBOX (3).
            if (c->windowClass == WindowClass::Button && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c->id;
        }
        return IDOK;
    }

    // The command a button with this id gives, whether the dialog has the
    // button or not (Esc cancels a dialog without a Cancel button).
    void SendButtonCommand(HWND dialog, int id) {
        // Null when the dialog has no such button; the command is then sent with a zero lParam.
        HWND button = GetDlgItem(dialog, id);
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }

    static LRESULT ButtonProc(Window& w, UINT message) {
        if (message == BM_CLICK && !(w.style & WS_DISABLED)) Command(w, BN_CLICKED);
        return 0;
    }

    static LRESULT EditProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
        int length = static_cast<int>(w.text.size());
        switch (message) {
            // Brings any pair into range and order. On a text of 5 bytes, 0 and -1 select 0 to 5,
            // a start of -1 puts the caret at 5, and 4 and 2 become 2 to 4.
            case EM_SETSEL: {
                int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
                int end = static_cast<int>(lParam);
                if (start < 0) start = end = length;  // no selection: the caret at the end
                if (end < 0 || end > length) end = length;
                start = std::min(start, length);
                w.selStart = std::min(start, end);
                w.selEnd = std::max(start, end);
                return 0;
            }
            case EM_REPLACESEL: {
                LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
                std::string insert = text ? text : "";
                w.selStart = std::min(w.selStart, length);
                w.selEnd = std::min(w.selEnd, length);
                // Putting nothing in place of nothing is no change, so clearing an empty box sends
                // no EN_CHANGE.
                bool changed = !insert.empty() || w.selEnd > w.selStart;
                // With "abcd" and the selection 1 to 3, inserting "X" gives "aXd" and leaves the
                // caret at 2, behind the new text.
                w.text.replace(static_cast<size_t>(w.selStart), static_cast<size_t>(w.selEnd - w.selStart), insert);
                w.selStart = w.selEnd = w.selStart + static_cast<int>(insert.size());
                if (changed) Command(w, EN_CHANGE);
                return 0;
            }
            default: return 0;
        }
    }

    // --- list views ---

    static LRESULT ListProc(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
        // Rows and columns arrive in wParam and are range-checked by the handlers or by ValidRow
        // and ValidColumn. Where -1 has a meaning, as in the state and next-item messages, the
        // cast goes through LONG_PTR to keep the sign.
        switch (message) {
            case LVM_GETBKCOLOR: return w.bkColor;
            case LVM_SETBKCOLOR: w.bkColor = static_cast<COLORREF>(lParam); return TRUE;
            case LVM_GETTEXTCOLOR: return w.textColor;
            case LVM_SETTEXTCOLOR: w.textColor = static_cast<COLORREF>(lParam); return TRUE;
            case LVM_GETTEXTBKCOLOR: return w.textBkColor;
            case LVM_SETTEXTBKCOLOR: w.textBkColor = static_cast<COLORREF>(lParam); return TRUE;
            case LVM_GETEXTENDEDLISTVIEWSTYLE: return w.extendedStyle;
            case LVM_SETEXTENDEDLISTVIEWSTYLE: {
                DWORD previous = w.extendedStyle;
                DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;  // mask 0: every bit
                // Bits outside the mask keep their old value. From 0x21, a mask of 0x01 with a new
                // value of 0 leaves 0x20.
                w.extendedStyle = (previous & ~mask) | (static_cast<DWORD>(lParam) & mask);
                return previous;
            }
            case LVM_GETITEMCOUNT: return static_cast<LRESULT>(w.rows.size());
            case LVM_INSERTITEMA: return InsertItem(w, reinterpret_cast<const LVITEMA*>(lParam));
            case LVM_SETITEMA: return SetItem(w, reinterpret_cast<const LVITEMA*>(lParam));
            case LVM_GETITEMA: return GetItem(w, reinterpret_cast<LVITEMA*>(lParam));
            case LVM_DELETEITEM: return DeleteItem(w, static_cast<int>(wParam));
            case LVM_DELETEALLITEMS: w.rows.clear(); w.selectionMark = -1; return TRUE;
            case LVM_SETITEMTEXTA: return SetItemText(w, static_cast<int>(wParam), reinterpret_cast<const LVITEMA*>(lParam));
            case LVM_GETITEMTEXTA: return GetItemText(w, static_cast<int>(wParam), reinterpret_cast<LVITEMA*>(lParam));
            case LVM_SETITEMSTATE: return SetItemStateMessage(w, static_cast<int>(static_cast<LONG_PTR>(wParam)), reinterpret_cast<const LVITEMA*>(lParam));
            case LVM_GETITEMSTATE: return ValidRow(w, static_cast<int>(wParam)) ? (w.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
            case LVM_GETNEXTITEM: return NextItem(w, static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<UINT>(lParam));
            case LVM_GETSELECTEDCOUNT: return std::count_if(w.rows.begin(), w.rows.end(), [](const ListRow& r) { return (r.state & LVIS_SELECTED) != 0; });
            case LVM_GETSELECTIONMARK: return w.selectionMark;
            case LVM_GETITEMRECT: return ItemRect(w, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
            case LVM_HITTEST: return HitTest(w, reinterpret_cast<LVHITTESTINFO*>(lParam));
            case LVM_INSERTCOLUMNA: return InsertColumn(w, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
            case LVM_DELETECOLUMN: return DeleteColumn(w, static_cast<int>(wParam));
            case LVM_GETCOLUMNA: return GetColumn(w, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
            case LVM_SETCOLUMNA: return SetColumn(w, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
            case LVM_GETCOLUMNWIDTH: return ValidColumn(w, static_cast<int>(wParam)) ? w.columns[wParam].width : 0;
            // Read as a short so that 0xFFFF and 0xFFFE become the special widths -1 and -2 again.
            case LVM_SETCOLUMNWIDTH: return SetColumnWidth(w, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
            case WM_LBUTTONDOWN: Click(w, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); return 0;
            case WM_KEYDOWN: Key(w, static_cast<WORD>(wParam)); return 0;
            default: return 0;
        }
    }

    static bool ValidRow(const Window& w, int row) { return row >= 0 && row < static_cast<int>(w.rows.size()); }
    static bool ValidColumn(const Window& w, int column) { return column >= 0 && column < static_cast<int>(w.columns.size()); }

    // The first position whose row must come after the text. The comparison is strict, so equal
    // texts keep their order of insertion: "b" goes to 1 among "a", "c" and to 2 among "a", "b",
    // "c". Texts are compared by their bytes.
    static int SortedPosition(const Window& w, const std::string& text) {
        bool ascending = (w.style & LVS_SORTASCENDING) != 0;
        int n = static_cast<int>(w.rows.size());
        for (int i = 0; i < n; ++i) {
            int order = w.rows[i].texts.empty() ? 1 : text.compare(w.rows[i].texts[0]);
            if (ascending ? order < 0 : order > 0) return i;
        }
        return n;
    }

    static LRESULT InsertItem(Window& w, const LVITEMA* item) {
        // A row is created through its first text only; the other columns are filled afterwards
        // with LVM_SETITEMTEXTA or LVM_SETITEMA.
        if (!item || item->iItem < 0 || item->iSubItem != 0) return -1;
        ListRow row;
        row.texts.resize(std::max<size_t>(1, w.columns.size()));
        if ((item->mask & LVIF_TEXT) && item->pszText) row.texts[0] = item->pszText;
        if (item->mask & LVIF_PARAM) row.lParam = item->lParam;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        // An index past the end appends: 99 in a list of three rows becomes 3. In a sorted list
        // the next line overrides the requested place, so callers must use the index returned.
        int at = std::min(item->iItem, static_cast<int>(w.rows.size()));
        if (w.style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) at = SortedPosition(w, row.texts[0]);
        w.rows.insert(w.rows.begin() + at, row);
        // A mark at or behind the new row moves down with its row: with the mark at 2, inserting
        // at 1 makes it 3. The value -1 is below every position and stays.
        if (w.selectionMark >= at) ++w.selectionMark;
        // Done after the insertion, because the notification names the row by index and the parent
        // may ask for it at once.
        if (item->mask & LVIF_STATE) SetItemState(w, at, item->state, item->stateMask);
        return at;
    }

    static LRESULT SetItem(Window& w, const LVITEMA* item) {
        if (!item || !ValidRow(w, item->iItem)) return FALSE;
        ListRow& row = w.rows[item->iItem];
        if (item->mask & LVIF_TEXT) {
            // The number of columns limits the sub-item; a list without columns accepts only 0,
            // the item's own text.
            if (item->iSubItem < 0 || item->iSubItem >= static_cast<int>(std::max<size_t>(1, w.columns.size()))) return FALSE;
            if (row.texts.size() <= static_cast<size_t>(item->iSubItem)) row.texts.resize(item->iSubItem + 1);
            row.texts[item->iSubItem] = item->pszText ? item->pszText : "";
        }
        // State, lParam and image belong to the row as a whole, so they are ignored when another
        // column is addressed.
        if (item->iSubItem == 0) {
            if (item->mask & LVIF_PARAM) row.lParam = item->lParam;
            if (item->mask & LVIF_IMAGE) row.image = item->iImage;
            if (item->mask & LVIF_STATE) SetItemState(w, item->iItem, item->state, item->stateMask);
        }
        return TRUE;
    }

    static LRESULT GetItem(const Window& w, LVITEMA* item) {
        if (!item || !ValidRow(w, item->iItem)) return FALSE;
        const ListRow& row = w.rows[item->iItem];
        if (item->mask & LVIF_TEXT) {
            // A negative sub-item becomes a huge number here and fails the size test below, which
            // gives an empty text.
            size_t sub = static_cast<size_t>(item->iSubItem);
            CopyText(sub < row.texts.size() ? row.texts[sub] : std::string(), item->pszText, item->cchTextMax);
        }
        if (item->mask & LVIF_PARAM) item->lParam = row.lParam;
        if (item->mask & LVIF_IMAGE) item->iImage = row.image;
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        return TRUE;
    }

    static LRESULT DeleteItem(Window& w, int row) {
        if (!ValidRow(w, row)) return FALSE;
        w.rows.erase(w.rows.begin() + row);
        // The mark is dropped with its own row and moves up by one when a row before it goes.
        if (w.selectionMark == row) w.selectionMark = -1;
        else if (w.selectionMark > row) --w.selectionMark;
        return TRUE;
    }

    static LRESULT SetItemText(Window& w, int row, const LVITEMA* item) {
        if (!item) return FALSE;
        // Works on a copy with the mask reduced to text, so the caller's structure stays as it was
        // and none of its other fields are stored.
        LVITEMA copy = *item;
        copy.iItem = row;
        copy.mask = LVIF_TEXT;
        return SetItem(w, &copy);
    }

    static LRESULT GetItemText(const Window& w, int row, LVITEMA* item) {
        if (!item) return 0;
        if (!ValidRow(w, row)) {
            // Leaves an empty string in the buffer, so a caller that ignores the count does not
            // read old contents.
            CopyText(std::string(), item->pszText, item->cchTextMax);
            return 0;
        }
        const ListRow& r = w.rows[row];
        size_t sub = static_cast<size_t>(item->iSubItem);
        return CopyText(item->iSubItem >= 0 && sub < r.texts.size() ? r.texts[sub] : std::string(), item->pszText, item->cchTextMax);
    }

    // Sets state bits and tells the parent what changed (LVN_ITEMCHANGED).
    static void SetItemState(Window& w, int row, UINT state, UINT mask) {
        ListRow& r = w.rows[row];
        UINT old = r.state;
        // From focused and selected (3), clearing with the mask LVIS_SELECTED (2) leaves focused
        // (1).
        r.state = (old & ~mask) | (state & mask);
        // The parent hears only of real changes; choosing a row that is already chosen is silent.
        if (r.state == old) return;
        NMLISTVIEW change{};
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = row;
        change.uNewState = r.state;
        change.uOldState = old;
        change.uChanged = LVIF_STATE;
        change.lParam = r.lParam;
        // Comes last, because the handler may insert or delete rows, after which the reference r
        // could be dangling.
        Notify(w, &change.hdr);
    }

    static LRESULT SetItemStateMessage(Window& w, int row, const LVITEMA* item) {
        if (!item) return FALSE;
        if (row == -1) {
            // The size is read again on each pass, since a handler may change the number of rows
            // in between. An empty list still answers TRUE.
            for (int i = 0; i < static_cast<int>(w.rows.size()); ++i) SetItemState(w, i, item->state, item->stateMask);
            return TRUE;
        }
        if (!ValidRow(w, row)) return FALSE;
        SetItemState(w, row, item->state, item->stateMask);
        return TRUE;
    }

    static LRESULT NextItem(const Window& w, int start, UINT flags) {
        // A row must have all the wanted bits. Without LVNI_SELECTED or LVNI_FOCUSED nothing is
        // wanted and the row after start is the answer.
        UINT wanted = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
        for (int i = start + 1; i < static_cast<int>(w.rows.size()); ++i)
            if ((w.rows[i].state & wanted) == wanted) return i;
        return -1;
    }

    static int Width(const Window& w) { return w.rect.right - w.rect.left; }
    static int Height(const Window& w) { return w.rect.bottom - w.rect.top; }

    // Row 2 spans y from 20 + 2 * 16 = 52 up to, but not including, 68, over the full width of the
    // control. Rows beyond the bottom edge get a rectangle too.
    static LRESULT ItemRect(const Window& w, int row, RECT* rect) {
        if (!rect || !ValidRow(w, row)) return FALSE;
        *rect = RECT{0, kHeaderHeight + row * kRowHeight, Width(w), kHeaderHeight + (row + 1) * kRowHeight};
        return TRUE;
    }

    // Adds up the widths until x lies left of a column's right edge: with two columns of 120
    // pixels, 130 is in column 1. A column of width 0 is never hit, and a point right of the last
    // column counts as column 0.
    static int ColumnAt(const Window& w, int x) {
        int left = 0;
        for (size_t c = 0; c < w.columns.size(); ++c) {
            left += w.columns[c].width;
            if (x < left) return static_cast<int>(c);
        }
        return 0;
    }

    static LRESULT HitTest(const Window& w, LVHITTESTINFO* info) {
        if (!info) return -1;
        info->iItem = -1;
        info->iSubItem = 0;
        int x = info->pt.x, y = info->pt.y;
        // The header must be ruled out before the division, which rounds towards zero: y = 10
        // would give (10 - 20) / 16 = 0 and hit the first row.
        if (x < 0 || x >= Width(w) || y < kHeaderHeight) {
            info->flags = LVHT_NOWHERE;
            return -1;
        }
        int row = (y - kHeaderHeight) / kRowHeight;
        if (row >= static_cast<int>(w.rows.size())) {
            // Empty space inside the control and a point below its bottom edge both give -1; only
            // the flag tells them apart.
            info->flags = y >= Height(w) ? LVHT_BELOW : LVHT_NOWHERE;
            return -1;
        }
        info->flags = LVHT_ONITEMLABEL;
        info->iItem = row;
        info->iSubItem = ColumnAt(w, x);
        return row;
    }

    // A click selects the row hit (and only it) or, on no row, clears the
    // selection; then NM_CLICK tells the parent which row, or -1.
    static void Click(Window& w, int x, int y) {
        LVHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        HitTest(w, &hit);
        // The selection changes before NM_CLICK goes out, so a handler that asks for the selected
        // row gets the one just clicked.
        if (hit.iItem >= 0) Choose(w, hit.iItem);
        else
            for (int i = 0; i < static_cast<int>(w.rows.size()); ++i) SetItemState(w, i, 0, LVIS_SELECTED);
        NMITEMACTIVATE click{};
        click.hdr.code = NM_CLICK;
        click.iItem = hit.iItem;
        click.iSubItem = hit.iSubItem;
        click.ptAction = hit.pt;
        click.lParam = hit.iItem >= 0 ? w.rows[hit.iItem].lParam : 0;
        Notify(w, &click.hdr);
    }

    static void Choose(Window& w, int row) {
        // The other rows are cleared first, so the parent is never told of a new selection while
        // an old one stands. It does pass through a moment with none selected, and the mark still
        // has its old value during these notifications.
        for (int i = 0; i < static_cast<int>(w.rows.size()); ++i)
            if (i != row) SetItemState(w, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        SetItemState(w, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        w.selectionMark = row;
    }

    // Arrow keys move the highlight (focus and selection) one row; the
    // first press with none highlighted takes the first row.
    static void Key(Window& w, WORD key) {
        NMLVKEYDOWN down{};
        down.hdr.code = LVN_KEYDOWN;
        down.wVKey = key;
        Notify(w, &down.hdr);
        // Counted after LVN_KEYDOWN, because the parent's handler may have added or removed rows.
        int n = static_cast<int>(w.rows.size());
        if (n == 0 || (key != VK_UP && key != VK_DOWN)) return;
        int focus = static_cast<int>(NextItem(w, -1, LVNI_FOCUSED));
        // The ends stop the movement: in a list of three, Down on row 2 gives min(3, 2) = 2 and Up
        // on row 0 gives 0.
        int next = focus < 0 ? 0 : key == VK_DOWN ? std::min(focus + 1, n - 1) : std::max(focus - 1, 0);
        Choose(w, next);
    }

    static LRESULT InsertColumn(Window& w, int index, const LVCOLUMNA* column) {
        if (!column || index < 0) return -1;
        int at = std::min(index, static_cast<int>(w.columns.size()));
        ListColumn c;
        if ((column->mask & LVCF_TEXT) && column->pszText) c.heading = column->pszText;
        if (column->mask & LVCF_FMT) c.format = column->fmt;
        if (column->mask & LVCF_WIDTH) c.width = column->cx;
        c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : at;
        w.columns.insert(w.columns.begin() + at, c);
        for (ListRow& row : w.rows) {
            // Rows are filled up to the old number of columns first, so that the insertion below
            // always has a valid position.
            if (row.texts.size() < w.columns.size() - 1) row.texts.resize(w.columns.size() - 1);
            // The first column keeps the items' own texts; later ones open an empty column.
            if (at == 0 && w.columns.size() == 1) continue;
            // The item's own text stays at index 0 even when the new column goes in front: a row
            // {"x"} in a list of one column becomes {"x", ""} for an insertion at 0 as well as at
            // 1.
            row.texts.insert(row.texts.begin() + std::max(at, 1), std::string());
        }
        return at;
    }

    static LRESULT DeleteColumn(Window& w, int index) {
        if (!ValidColumn(w, index)) return FALSE;
        w.columns.erase(w.columns.begin() + index);
        // The text leaves with its column, but a row's last remaining text is kept, so each row
        // still has its first entry when no columns are left.
        for (ListRow& row : w.rows)
            if (static_cast<size_t>(index) < row.texts.size() && (index > 0 || row.texts.size() > 1))
                row.texts.erase(row.texts.begin() + index);
        return TRUE;
    }

    static LRESULT GetColumn(const Window& w, int index, LVCOLUMNA* column) {
        if (!column || !ValidColumn(w, index)) return FALSE;
        const ListColumn& c = w.columns[index];
        // Only fields named in the mask are written; the heading goes into the caller's buffer,
        // cut to cchTextMax.
        if (column->mask & LVCF_TEXT) CopyText(c.heading, column->pszText, column->cchTextMax);
        if (column->mask & LVCF_FMT) column->fmt = c.format;
        if (column->mask & LVCF_WIDTH) column->cx = c.width;
        if (column->mask & LVCF_SUBITEM) column->iSubItem = c.subItem;
        return TRUE;
    }

    static LRESULT SetColumn(Window& w, int index, const LVCOLUMNA* column) {
        if (!column || !ValidColumn(w, index)) return FALSE;
        ListColumn& c = w.columns[index];
        if (column->mask & LVCF_TEXT) c.heading = column->pszText ? column->pszText : "";
        if (column->mask & LVCF_FMT) c.format = column->fmt;
        if (column->mask & LVCF_WIDTH) c.width = column->cx;
        if (column->mask & LVCF_SUBITEM) c.subItem = column->iSubItem;
        return TRUE;
    }

    // -1 fits the column to its widest text, -2 to its texts and heading.
    static LRESULT SetColumnWidth(Window& w, int index, int cx) {
        if (!ValidColumn(w, index)) return FALSE;
        if (cx == -1 || cx == -2) {
            size_t widest = cx == -2 ? w.columns[index].heading.size() : 0;
            for (const ListRow& row : w.rows)
                if (static_cast<size_t>(index) < row.texts.size()) widest = std::max(widest, row.texts[index].size());
            // Text is measured in bytes, with 12 pixels of margin: a widest text of 8 bytes gives
            // 8 * 6 + 12 = 60.
            cx = static_cast<int>(widest) * kCharWidth + 12;
        }
        // Negative widths other than the two special ones are refused and the column keeps its
        // width.
        if (cx < 0) return FALSE;
        w.columns[index].width = cx;
        return TRUE;
    }

    // Owns every window; handles held elsewhere are only keys to look up here.
    std::unordered_map<HWND, std::unique_ptr<Window>> m_windows;
    // Counted up before use, so the first handle is 1 << 4 = 16 and null is never given out.
    std::uintptr_t m_lastHandle = 0;
};

}  // namespace

WindowBackend& MemoryBackend() {
    // Never destroyed: windows may still be torn down by late destructors.
    static MemoryWindowBackend* backend = new MemoryWindowBackend();
    return *backend;
}

}  // namespace geo2d::mfc
