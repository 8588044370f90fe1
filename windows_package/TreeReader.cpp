// geo2d_tree_reader: reads the workspace tree of a running desktop host from
// another process, as assistive tools read a window they do not own, and
// prints it: one line per item, two blanks of indentation per level, the
// item's label, a tab and the object's own state as its check box shows it,
// "shown" or "hidden" (an item without a box, the root, is "shown"), followed
// by " (under a hidden layer)" where the item is drawn greyed (UTF-8), as
// the shell's `tree` writes the same. Items whose rows
// are not in the control yet are opened first (TVM_EXPAND), so the whole
// tree is printed. With --close the desktop is asked to close afterwards
// and the reader waits for it to end.
//   geo2d_tree_reader [--close] [--wait SECONDS]
// Exit status 0 when the tree was read (and, with --close, the desktop
// ended with status 0); 1 otherwise, with the reason on standard error.
//
// Item texts and states live in the desktop's memory: each TVM_GETITEMW
// is sent with a TVITEMW and a text buffer the reader allocates in the
// desktop's process (VirtualAllocEx) and reads back (ReadProcessMemory).
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kMainWindowClass[] = L"Geo2D.DesktopMain";
constexpr int kTextCapacity = 1024;

void Write(HANDLE to, const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(to, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int Fail(const std::wstring& reason) {
    Write(GetStdHandle(STD_ERROR_HANDLE), L"geo2d_tree_reader: " + reason + L"\n");
    return 1;
}

// The desktop's main window and its tree view, once the tree shows a root.
struct Desktop {
    HWND main = nullptr;
    HWND tree = nullptr;
};

Desktop FindDesktop(DWORD boundMilliseconds) {
    const ULONGLONG until = GetTickCount64() + boundMilliseconds;
    do {
        Desktop desktop;
        desktop.main = FindWindowW(kMainWindowClass, nullptr);
        if (desktop.main) desktop.tree = FindWindowExW(desktop.main, nullptr, WC_TREEVIEWW, nullptr);
        if (desktop.tree && SendMessageW(desktop.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)) return desktop;
        Sleep(100);
    } while (GetTickCount64() < until);
    return {};
}

// A TVITEMW and its text buffer inside another process. Owns the block;
// borrows the process handle, which must outlive it.
class RemoteItem {
public:
    explicit RemoteItem(HANDLE process)
        : m_process(process),
          m_block(VirtualAllocEx(process, nullptr, sizeof(TVITEMW) + kTextCapacity * sizeof(wchar_t),
                                 MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    RemoteItem(const RemoteItem&) = delete;
    RemoteItem& operator=(const RemoteItem&) = delete;
    ~RemoteItem() {
        if (m_block) VirtualFreeEx(m_process, m_block, 0, MEM_RELEASE);
    }

    bool Ready() const { return m_block != nullptr; }

    // Asks the tree view for the item's text, state and child mark; false
    // when the control or the process memory refused.
    bool Read(HWND tree, HTREEITEM item, TVITEMW* out, std::wstring* text) {
        wchar_t* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(m_block) + sizeof(TVITEMW));
        TVITEMW request{};
        request.mask = TVIF_TEXT | TVIF_STATE | TVIF_CHILDREN;
        request.hItem = item;
        request.stateMask = TVIS_CUT | TVIS_STATEIMAGEMASK;
        request.pszText = remoteText;
        request.cchTextMax = kTextCapacity;
        if (!WriteProcessMemory(m_process, m_block, &request, sizeof(request), nullptr)) return false;
        if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(m_block))) return false;
        if (!ReadProcessMemory(m_process, m_block, out, sizeof(*out), nullptr)) return false;
        wchar_t buffer[kTextCapacity] = {0};
        if (!ReadProcessMemory(m_process, remoteText, buffer, sizeof(buffer), nullptr)) return false;
        buffer[kTextCapacity - 1] = L'\0';
        *text = buffer;
        return true;
    }

private:
    HANDLE m_process;
    void* m_block;
};

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM relation) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Prints item and everything below it; false when an item could not be read.
bool PrintBranch(HWND tree, RemoteItem& remote, HTREEITEM item, int depth, std::wstring* out) {
    TVITEMW facts{};
    std::wstring label;
    if (!remote.Read(tree, item, &facts, &label)) return false;
    out->append(static_cast<size_t>(depth) * 2, L' ');
    // State image 1 is a clear box, 2 a checked one.
    const bool hidden = (facts.state & TVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(1);
    *out += label + (hidden ? L"\thidden" : L"\tshown") + ((facts.state & TVIS_CUT) ? L" (under a hidden layer)\n" : L"\n");
    if (facts.cChildren == 0) return true;
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    for (HTREEITEM row = Next(tree, item, TVGN_CHILD); row; row = Next(tree, row, TVGN_NEXT))
        if (!PrintBranch(tree, remote, row, depth + 1, out)) return false;
    return true;
}

// Asks the desktop to close as its close box does, and waits for its end.
int Close(const Desktop& desktop, HANDLE process) {
    PostMessageW(desktop.main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) return Fail(L"the desktop did not end after WM_CLOSE");
    DWORD status = 1;
    GetExitCodeProcess(process, &status);
    if (status != 0) return Fail(L"the desktop ended with status " + std::to_wstring(status));
    return 0;
}

int Run(bool close, DWORD boundMilliseconds) {
    const Desktop desktop = FindDesktop(boundMilliseconds);
    if (!desktop.tree) return Fail(L"no desktop main window with a tree came");
    DWORD processId = 0;
    GetWindowThreadProcessId(desktop.main, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | SYNCHRONIZE |
                                     PROCESS_QUERY_LIMITED_INFORMATION,
                                 FALSE, processId);
    if (!process) return Fail(L"the desktop's process could not be opened (" + std::to_wstring(GetLastError()) + L")");
    std::wstring printed;
    bool read = false;
    {
        RemoteItem remote(process);
        HTREEITEM root = Next(desktop.tree, nullptr, TVGN_ROOT);
        read = remote.Ready() && PrintBranch(desktop.tree, remote, root, 0, &printed);
    }
    int status = read ? 0 : Fail(L"the tree's items could not be read from the desktop's process");
    if (read) Write(GetStdHandle(STD_OUTPUT_HANDLE), printed);
    if (close && Close(desktop, process) != 0) status = 1;
    CloseHandle(process);
    return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool close = false;
    DWORD boundMilliseconds = 30000;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--close") == 0) {
            close = true;
        } else if (std::wcscmp(argv[i], L"--wait") == 0 && i + 1 < argc) {
            boundMilliseconds = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10) * 1000);
        } else {
            return Fail(L"usage: geo2d_tree_reader [--close] [--wait SECONDS]");
        }
    }
    return Run(close, boundMilliseconds);
}
