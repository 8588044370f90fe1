// The Modules window and the refusals' message box (see ModulesWindow.h).
// The dialog is built from a template in memory: the desktop host has no
// resources of its own.
#include "ModulesWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "WindowText.h"

namespace geo2d::desktop {

// Turns a ModuleReport into text a person can read, either as a modal dialog with two lists or as
// one warning box. ShowModulesWindow lays the controls into a template in memory and passes the
// report's address as the dialog parameter; on WM_INITDIALOG Procedure hands it to Open, which has
// the report turned into rows of strings and lets Fill put them into the lists. The column tables
// and the row builders must agree, since cell c of a row lands under heading c. The report is only
// read, and nothing of it is kept between calls.
const wchar_t* const kModulesWindowCaption = L"Modules";

namespace {

using Row = std::vector<std::wstring>;

struct Column {
    const wchar_t* heading;
    int width;  // dialog units
};

// The order must match the cells LoadedRows pushes. The widths add up to 594 units against a list
// 506 wide, so the last column is reached by scrolling sideways.
const Column kLoadedColumns[] = {{L"Module", 82}, {L"API version", 48}, {L"Kind", 32},
                                 {L"Type", 56},   {L"GUID", 156},       {L"Folder", 220}};
// The reason before the folder: it is what a person reads the row for.
const Column kRefusedColumns[] = {{L"Module", 82}, {L"Reason", 420}, {L"Folder", 220}};

// The folder a DLL of this process was loaded from; empty when none of
// that name is loaded.
std::wstring FolderOfLoaded(const std::wstring& file) {
    // GetModuleHandleW adds no reference to the module, so there is nothing to release on any
    // return.
    HMODULE module = GetModuleHandleW(file.c_str());
    wchar_t path[MAX_PATH * 2] = {0};
    if (!module || GetModuleFileNameW(module, path, MAX_PATH * 2) == 0) return std::wstring();
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

std::vector<Row> LoadedRows(const ModuleReport& report) {
    std::vector<Row> rows;
    for (const LoadedModuleFacts& module : report.loaded) {
        const std::wstring file = FromUtf8(module.file);
        const std::wstring folder = module.library ? FolderOfLoaded(file) : FromUtf8(module.folder);
        const std::wstring version = std::to_wstring(module.apiVersion);
        // A module without types still gets one row, or it would be missing from the list; the
        // loop below then adds nothing for it.
        if (module.types.empty()) rows.push_back({file, version, L"", L"(no types)", L"", folder});
        for (const ModuleTypeFacts& type : module.types)
            rows.push_back({file, version, type.layer ? L"layer" : L"element", FromLibraryText(type.name),
                            FromUtf8(type.guid), folder});
    }
    return rows;
}

std::vector<Row> RefusedRows(const ModuleReport& report) {
    std::vector<Row> rows;
    for (const RefusedModuleFacts& refused : report.refused) {
        const std::wstring name = FromUtf8(refused.name);
        // A refusal may carry a path or a bare name: D:\old\libold.dll splits into libold.dll and
        // D:\old, while roads has no slash and stays whole with an empty folder.
        const size_t slash = name.find_last_of(L"\\/");
        const std::wstring folder = slash == std::wstring::npos ? std::wstring() : name.substr(0, slash);
        rows.push_back({slash == std::wstring::npos ? name : name.substr(slash + 1), FromLibraryText(refused.reason),
                        folder});
    }
    // Problems follow the refusals in the same list, with only the reason cell filled, but still
    // three cells to match the columns.
    for (const std::string& problem : report.problems) rows.push_back({L"", FromLibraryText(problem), L""});
    return rows;
}

std::wstring Counted(size_t count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

std::wstring Summary(const ModuleReport& report) {
    if (!report.searched)
        return L"Started with --no-modules: the library's own types only; no modules folder was searched.";
    // The library is the first loaded entry and is not counted as a module, so three entries give
    // "2 modules". The test for empty keeps the unsigned subtraction from wrapping round to a huge
    // count.
    const size_t modules = report.loaded.empty() ? 0 : report.loaded.size() - 1;
    return L"The library and " + Counted(modules, L"module", L"modules") + L" loaded; " +
           Counted(report.refused.size(), L"module", L"modules") + L" refused.";
}

// N is deduced from the column array, so both tables share this code. Each row needs at least its
// first cell, which becomes the item; the others become its subitems.
template <size_t N>
void Fill(HWND dialog, int id, const Column (&columns)[N], const std::vector<Row>& rows) {
    HWND list = GetDlgItem(dialog, id);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    for (size_t c = 0; c < N; ++c) {
        // MapDialogRect turns dialog units into pixels by the dialog's own font. As left is 0, the
        // mapped right edge is the column's width.
        RECT width{0, 0, columns[c].width, 0};
        MapDialogRect(dialog, &width);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // The field is not const because the same structure also serves for reading text back; an
        // insertion only reads the string.
        column.pszText = const_cast<wchar_t*>(columns[c].heading);
        column.cx = width.right;
        ListView_InsertColumn(list, static_cast<int>(c), &column);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(r);
        item.pszText = const_cast<wchar_t*>(rows[r][0].c_str());
        // The subitems go to the index the control returns, which is where the row really landed.
        const int at = ListView_InsertItem(list, &item);
        for (size_t c = 1; c < rows[r].size(); ++c)
            ListView_SetItemText(list, at, static_cast<int>(c), const_cast<wchar_t*>(rows[r][c].c_str()));
    }
    // Focus without selection gives the arrow keys a row to start from while none is highlighted.
    // An empty list has no row 0 to mark.
    if (!rows.empty()) ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Over the middle of the main window, as the system places a message box,
// kept inside the work area.
void CenterOverOwner(HWND dialog) {
    RECT owner{}, own{}, area{};
    GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
    GetWindowRect(dialog, &own);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int width = own.right - own.left, height = own.bottom - own.top;
    const int left = (owner.left + owner.right - width) / 2, top = (owner.top + owner.bottom - height) / 2;
    // The inner min holds the right and bottom edges inside, and the outer max is applied last so
    // that a dialog larger than the area keeps its top left corner visible. With an area from 0 to
    // 1920, a width of 800 and an owner from 1500 to 1900, left is 1300 and is pulled back to
    // 1120.
    SetWindowPos(dialog, nullptr, std::max<int>(area.left, std::min<int>(left, area.right - width)),
                 std::max<int>(area.top, std::min<int>(top, area.bottom - height)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Open(HWND dialog, const ModuleReport& report) {
    CenterOverOwner(dialog);
    SetDlgItemTextW(dialog, kModulesSummaryId, Summary(report).c_str());
    Fill(dialog, kModulesLoadedListId, kLoadedColumns, LoadedRows(report));
    // Kept in a variable because the title below depends on it too: "none" appears only when there
    // are neither refusals nor problems.
    const std::vector<Row> refused = RefusedRows(report);
    Fill(dialog, kModulesRefusedListId, kRefusedColumns, refused);
    if (refused.empty()) SetDlgItemTextW(dialog, kModulesRefusedTitleId, L"Refused modules: none");
    SetFocus(GetDlgItem(dialog, kModulesLoadedListId));
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        Open(dialog, *reinterpret_cast<const ModuleReport*>(lParam));
        return FALSE;  // the focus is set
    }
    // Esc and the close box arrive as IDCANCEL, the id the Close button carries as well, so one
    // branch ends the dialog for all of them.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// 520 by 250 dialog units: the summary, the two lists with their titles,
// Close at the bottom right.
void Lay(DialogTemplate& layout) {
    const DWORD list = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    layout.Add(0x0082, L"", kModulesSummaryId, SS_LEFT, 7, 7, 506, 10);
    // A static's mnemonic moves the focus to the next control that can take it, so each title has
    // to stand directly before its list in the template.
    layout.Add(0x0082, L"&Loaded modules and their types:", kModulesLoadedTitleId, SS_LEFT, 7, 22, 300, 9);
    layout.Add(WC_LISTVIEWW, L"", kModulesLoadedListId, list, 7, 32, 506, 110);
    layout.Add(0x0082, L"&Refused modules:", kModulesRefusedTitleId, SS_LEFT, 7, 148, 300, 9);
    layout.Add(WC_LISTVIEWW, L"", kModulesRefusedListId, list, 7, 158, 506, 64);
    layout.Add(0x0080, L"Close", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 463, 229, 50, 14);
}

}  // namespace

// The call returns only after EndDialog, so the local template and the borrowed report both
// outlive the dialog that uses them.
void ShowModulesWindow(HWND owner, const ModuleReport& report) {
    DialogTemplate layout(kModulesWindowCaption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                          520, 250, L"MS Shell Dlg", 8);
    Lay(layout);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Get(), owner, &Procedure,
                            reinterpret_cast<LPARAM>(&report));
}

bool TellRefusedModules(HWND owner, const ModuleReport& report) {
    // Problems count like refusals, so one refusal and one problem already give the plural
    // wording, and a problem alone is enough to show the box.
    const size_t count = report.refused.size() + report.problems.size();
    if (count == 0) return false;
    std::wstring text = count == 1 ? L"A module could not be loaded; the program goes on without it.\n"
                                   : L"Some modules could not be loaded; the program goes on without them.\n";
    // A blank line between reasons: each may take several lines of the box.
    for (const RefusedModuleFacts& refused : report.refused) text += L"\n" + FromLibraryText(refused.reason) + L"\n";
    for (const std::string& problem : report.problems) text += L"\n" + FromLibraryText(problem) + L"\n";
    text += L"\nHelp > Modules lists every module.";
    MessageBoxW(owner, text.c_str(), L"Geo2D Layer Tree", MB_OK | MB_ICONWARNING);
    return true;
}

}  // namespace geo2d::desktop
