// The kept views (see WorkspaceMemory.h). A view is one REG_SZ value, a
// line for each fact: "placement" and its eleven numbers, "split N",
// "selected ITEM", "expanded ITEM"; an item's steps apart by \x1f.
#include "WorkspaceMemory.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "WindowText.h"

namespace geo2d::desktop {
namespace {

// Both are control characters, so a label with blanks in it reads back whole: Parsed cuts a line
// only at its first blank.
constexpr wchar_t kStepApart = L'\x1f', kRankApart = L'\x1e';

// The separator goes between steps only, so the root, an item without steps, becomes empty text.
std::wstring Joined(const KeptItem& item) {
    std::wstring text;
    for (size_t i = 0; i < item.size(); ++i) text += (i ? std::wstring(1, kStepApart) : L"") + item[i];
    return text;
}

KeptItem Split(const std::wstring& text) {
    KeptItem item;
    // Empty text is the root. Without this return the push after the loop would make it one empty
    // step, and ItemFinder would look for a row with an empty label.
    if (text.empty()) return item;
    std::wstring step;
    for (wchar_t character : text) {
        if (character != kStepApart) {
            step += character;
            continue;
        }
        item.push_back(step);
        step.clear();
    }
    // The last step has no separator after it, so the loop leaves it to be added here.
    item.push_back(step);
    return item;
}

// A fact the view lacks gets no line, and Parsed then leaves that field at its default.
std::wstring Written(const KeptView& view) {
    std::wostringstream text;
    if (view.placed) {
        const WINDOWPLACEMENT& p = view.placement;
        // The order must stay that of ReadPlacement, since the numbers carry no names. The length
        // field is not written; the reader sets it.
        text << L"placement " << p.flags << L' ' << p.showCmd << L' ' << p.ptMinPosition.x << L' '
             << p.ptMinPosition.y << L' ' << p.ptMaxPosition.x << L' ' << p.ptMaxPosition.y << L' '
             << p.rcNormalPosition.left << L' ' << p.rcNormalPosition.top << L' ' << p.rcNormalPosition.right << L' '
             << p.rcNormalPosition.bottom << L'\n';
    }
    if (view.split >= 0) text << L"split " << view.split << L'\n';
    // With the root selected the line is "selected " and nothing after it; with no selection there
    // is no line at all. That keeps the two apart.
    if (view.selects) text << L"selected " << Joined(view.selected) << L'\n';
    for (const KeptItem& item : view.expanded) text << L"expanded " << Joined(item) << L'\n';
    return text.str();
}

void ReadPlacement(std::wistringstream& line, KeptView* view) {
    WINDOWPLACEMENT& p = view->placement;
    p.length = sizeof p;
    line >> p.flags >> p.showCmd >> p.ptMinPosition.x >> p.ptMinPosition.y >> p.ptMaxPosition.x >>
        p.ptMaxPosition.y >> p.rcNormalPosition.left >> p.rcNormalPosition.top >> p.rcNormalPosition.right >>
        p.rcNormalPosition.bottom;
    // A line that is short or holds something other than a number fails the stream, and the
    // placement then does not count as kept, even if some of its fields were filled.
    view->placed = !line.fail();
}

KeptView Parsed(const std::wstring& text) {
    KeptView view;
    std::wistringstream lines(text);
    std::wstring line;
    while (std::getline(lines, line)) {
        // Only the first blank divides: "expanded Old Roads" gives the word "expanded" and the
        // rest "Old Roads".
        const size_t blank = line.find(L' ');
        const std::wstring word = line.substr(0, blank), rest = blank == std::wstring::npos ? L"" : line.substr(blank + 1);
        std::wistringstream numbers(rest);
        // A line with an unknown word is passed over. A split that does not parse is set back to
        // -1, because a failed extraction can leave 0, which would pass for a real position.
        if (word == L"placement") ReadPlacement(numbers, &view);
        else if (word == L"split" && !(numbers >> view.split)) view.split = -1;
        else if (word == L"selected") {
            view.selects = true;
            view.selected = Split(rest);
        }
        else if (word == L"expanded") view.expanded.push_back(Split(rest));
    }
    return view;
}

std::wstring ViewsKey(const std::wstring& key) { return key + L"\\Views"; }

// The steps of rows: each row's label with its rank among the rows of
// that label before it.
std::vector<std::wstring> Steps(DesktopWorkspace& workspace, const std::vector<ObjectHandle>& rows) {
    std::unordered_map<std::wstring, int> seen;
    std::vector<std::wstring> steps;
    steps.reserve(rows.size());
    for (ObjectHandle row : rows) {
        const std::wstring label = FromLibraryText(workspace.Facts(row).displayName);
        // The count starts at 0 for a new label, so rows Sat, Roads, Sat give the steps "Sat",
        // "Roads" and "Sat\x1e1". The rank depends on row order, so callers pass all the rows of
        // one parent.
        const int rank = seen[label]++;
        steps.push_back(rank == 0 ? label : label + kRankApart + std::to_wstring(rank));
    }
    return steps;
}

// Climbs from the object to the root, putting each level's step in front of those below it. The
// root has no parent and comes out empty.
KeptItem ItemOf(DesktopWorkspace& workspace, ObjectHandle object) {
    KeptItem item;
    for (ObjectHandle parent = workspace.Parent(object); parent; object = parent, parent = workspace.Parent(parent)) {
        const std::vector<ObjectHandle> rows = workspace.Rows(parent);
        const std::vector<std::wstring> steps = Steps(workspace, rows);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == object) item.insert(item.begin(), steps[i]);
    }
    return item;
}

ObjectHandle ObjectOfItem(HWND control, HTREEITEM item) {
    TVITEMW read{};
    read.mask = TVIF_PARAM | TVIF_STATE;
    read.stateMask = TVIS_EXPANDED;
    read.hItem = item;
    return TreeView_GetItem(control, &read) ? reinterpret_cast<ObjectHandle>(read.lParam) : nullptr;
}

// The expanded flag alone is not enough: an item without child items shows nothing open.
bool IsExpanded(HWND control, HTREEITEM item) {
    return (TreeView_GetItemState(control, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0 &&
           TreeView_GetChild(control, item) != nullptr;
}

// Walks depth first, with at as the path to item, extended and cut back around each child. A
// closed item ends its branch, so open items hidden below it are not kept.
void ReadExpanded(HWND control, DesktopWorkspace& workspace, HTREEITEM item, KeptItem* at, KeptView* view) {
    if (!IsExpanded(control, item)) return;
    view->expanded.push_back(*at);
    const std::vector<ObjectHandle> rows = workspace.Rows(ObjectOfItem(control, item));
    const std::vector<std::wstring> steps = Steps(workspace, rows);
    // Moves forward only, across all the children: the control's items are expected in the
    // workspace's row order, and rows without an item are skipped.
    size_t row = 0;
    for (HTREEITEM child = TreeView_GetChild(control, item); child; child = TreeView_GetNextSibling(control, child)) {
        const ObjectHandle object = ObjectOfItem(control, child);
        while (row < rows.size() && rows[row] != object) ++row;
        if (row == rows.size()) return;  // the control and the workspace disagree: nothing more is kept
        at->push_back(steps[row]);
        ReadExpanded(control, workspace, child, at, view);
        at->pop_back();
    }
}

// Finds kept items, each parent's steps worked out once.
class ItemFinder {
public:
    explicit ItemFinder(DesktopWorkspace& workspace) : m_workspace(workspace) {}
    // An empty item finds the root; a step that matches no row gives null.
    ObjectHandle Find(const KeptItem& item) {
        ObjectHandle at = m_workspace.Root();
        for (const std::wstring& step : item) {
            if (!at) return nullptr;
            auto& rows = m_steps[at];
            // The steps of a parent are worked out at its first visit and reused, so a finder must
            // not outlive a change to the workspace's rows.
            if (rows.empty()) {
                const std::vector<ObjectHandle> objects = m_workspace.Rows(at);
                const std::vector<std::wstring> steps = Steps(m_workspace, objects);
                for (size_t i = 0; i < objects.size(); ++i) rows.emplace(steps[i], objects[i]);
            }
            auto found = rows.find(step);
            at = found == rows.end() ? nullptr : found->second;
        }
        return at;
    }

private:
    DesktopWorkspace& m_workspace;
    std::unordered_map<ObjectHandle, std::unordered_map<std::wstring, ObjectHandle>> m_steps;
};

}  // namespace

bool WorkspaceMemory::Read(const std::wstring& path, KeptView* view) const {
    if (m_key.empty() || path.empty()) return false;
    // The first call asks only for the size in bytes, the second fetches the text. On failure of
    // either, view is left untouched.
    DWORD size = 0;
    const std::wstring key = ViewsKey(m_key);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), path.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return false;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), path.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
        ERROR_SUCCESS)
        return false;
    // The size counted the terminating null, which must not end up in the last line's text.
    text.resize(wcsnlen(text.c_str(), text.size()));
    *view = Parsed(text);
    return true;
}

void WorkspaceMemory::Write(const std::wstring& path, const KeptView& view,
                            const std::vector<std::wstring>& keep) const {
    if (m_key.empty() || path.empty()) return;
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, ViewsKey(m_key).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring text = Written(view);
    // REG_SZ data is stored with its terminating null, hence the one character more.
    RegSetValueExW(handle, path.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    // Names are gathered first and deleted afterwards: deleting during the enumeration would shift
    // the indexes and skip values.
    std::vector<std::wstring> forgotten;
    wchar_t name[32768];
    for (DWORD i = 0;; ++i) {
        // Set anew each round, because the call overwrites it with the length of the name it
        // found.
        DWORD length = sizeof name / sizeof name[0];
        if (RegEnumValueW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // The view just written stays even if keep does not list its path. Case is ignored, as the
        // registry does for value names.
        bool kept = lstrcmpiW(name, path.c_str()) == 0;
        for (const std::wstring& recent : keep) kept = kept || lstrcmpiW(name, recent.c_str()) == 0;
        if (!kept) forgotten.emplace_back(name);
    }
    for (const std::wstring& gone : forgotten) RegDeleteValueW(handle, gone.c_str());
    RegCloseKey(handle);
}

void ReadTreeView(const WorkspaceTree& tree, DesktopWorkspace& workspace, KeptView* view) {
    // Only the expanded items and the selection are replaced; placement and split stay as the
    // caller has them.
    view->expanded.clear();
    view->selected.clear();
    view->selects = false;
    HWND control = tree.Handle();
    if (HTREEITEM root = TreeView_GetRoot(control)) {
        KeptItem at;
        ReadExpanded(control, workspace, root, &at, view);
    }
    if (ObjectHandle selected = tree.Selected()) {
        view->selects = true;
        view->selected = ItemOf(workspace, selected);
    }
}

void RestoreTreeView(WorkspaceTree& tree, DesktopWorkspace& workspace, const KeptView& view) {
    HWND control = tree.Handle();
    ItemFinder finder(workspace);
    // Holds back painting while items open one by one. It must be turned on again below, and the
    // control then invalidated to show the result.
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    for (const KeptItem& item : view.expanded)
        if (ObjectHandle object = finder.Find(item))
            if (HTREEITEM shown = tree.ItemOf(object)) TreeView_Expand(control, shown, TVE_EXPAND);
    // Selected after the expanding. When the kept item is not found, the selection is left as it
    // is.
    if (ObjectHandle selected = view.selects ? finder.Find(view.selected) : nullptr) tree.Select(selected);
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(control, nullptr, TRUE);
}

WINDOWPLACEMENT OnAMonitor(WINDOWPLACEMENT placement) {
    RECT& rect = placement.rcNormalPosition;
    // Any overlap with a monitor is enough to leave the placement alone, even if part of the
    // window is out of sight.
    if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL)) return placement;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor)) return placement;
    const RECT& work = monitor.rcWork;
    // The size is kept unless the work area is smaller. A rectangle from 9000, 9000 to 9400, 9300
    // is 400 by 300; on a work area of 1920 by 1040 at 0, 0 it becomes 0, 0 to 400, 300.
    const LONG width = std::min(rect.right - rect.left, work.right - work.left);
    const LONG height = std::min(rect.bottom - rect.top, work.bottom - work.top);
    rect = RECT{work.left, work.top, work.left + width, work.top + height};
    return placement;
}

}  // namespace geo2d::desktop
