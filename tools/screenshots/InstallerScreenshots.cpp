// geo2d_installer_screenshots: the program behind
// tools/render-installer-screenshots. Runs the Windows installer as a person
// goes through it and saves its pages from the screen as BMP files in
// OUT_DIR: installer-welcome.bmp, installer-folder.bmp (the default folder)
// and installer-finish.bmp (with "run now" offered). The person's clicks
// are the buttons' own BM_CLICK; "run now" is cleared before Finish, so
// nothing starts afterwards.
//   geo2d_installer_screenshots INSTALLER.exe OUT_DIR
// Exit status 0 when the three pictures were saved and the installer ended
// with status 0; 1 otherwise, with the step that failed on standard error.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "WindowPicture.h"

namespace {

constexpr int kNextButton = 1;  // the wizard's Next, Install and Finish button

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindWizard(HWND window, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !IsWindowVisible(window) || !GetDlgItem(window, kNextButton)) return TRUE;
    search->found = window;
    return FALSE;
}

// A visible control of class name below window that passes accept, or null.
HWND FindControl(HWND window, const wchar_t* className, const std::function<bool(HWND)>& accept) {
    for (HWND child = FindWindowExW(window, nullptr, nullptr, nullptr); child;
         child = FindWindowExW(window, child, nullptr, nullptr)) {
        wchar_t name[64] = {0};
        GetClassNameW(child, name, 64);
        if (IsWindowVisible(child) && _wcsicmp(name, className) == 0 && accept(child)) return child;
        if (HWND below = FindControl(child, className, accept)) return below;
    }
    return nullptr;
}

bool IsCheckBox(HWND button) {
    const LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

bool WaitFor(const std::function<bool()>& condition, DWORD boundMilliseconds = 30000) {
    const ULONGLONG until = GetTickCount64() + boundMilliseconds;
    while (!condition()) {
        if (GetTickCount64() > until) return false;
        Sleep(50);
    }
    return true;
}

// Lets the page finish drawing, then saves the wizard's window as the screen shows it.
bool Picture(HWND wizard, HANDLE process, const std::string& path) {
    WaitForInputIdle(process, 5000);
    RedrawWindow(wizard, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    return SaveScreenPicture(wizard, path.c_str());
}

int Fail(const char* step) {
    std::fprintf(stderr, "geo2d_installer_screenshots: %s\n", step);
    return 1;
}

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

int Run(HANDLE process, DWORD processId, const std::string& out) {
    Search search{processId, nullptr};
    if (!WaitFor([&] { EnumWindows(&FindWizard, reinterpret_cast<LPARAM>(&search)); return search.found != nullptr; }))
        return Fail("the installer's window did not come");
    HWND wizard = search.found;
    HWND next = GetDlgItem(wizard, kNextButton);
    if (!Picture(wizard, process, out + "\\installer-welcome.bmp")) return Fail("the welcome page could not be saved");
    Click(next);
    if (!WaitFor([&] { return FindControl(wizard, L"Edit", [](HWND) { return true; }) != nullptr; }))
        return Fail("the folder page did not come");
    if (!Picture(wizard, process, out + "\\installer-folder.bmp")) return Fail("the folder page could not be saved");
    Click(next);
    HWND run = nullptr;
    if (!WaitFor([&] { return (run = FindControl(wizard, L"Button", IsCheckBox)) != nullptr; }, 120000))
        return Fail("the finish page did not come");
    if (!Picture(wizard, process, out + "\\installer-finish.bmp")) return Fail("the finish page could not be saved");
    if (SendMessageW(run, BM_GETCHECK, 0, 0) == BST_CHECKED) Click(run);
    Click(next);
    if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) return Fail("the installer did not end after Finish");
    DWORD status = 1;
    GetExitCodeProcess(process, &status);
    return status == 0 ? 0 : Fail("the installer ended with an error");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: geo2d_installer_screenshots INSTALLER.exe OUT_DIR");
    std::string command = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return Fail("the installer could not be started");
    CloseHandle(started.hThread);
    const int status = Run(started.hProcess, started.dwProcessId, argv[2]);
    if (status != 0) TerminateProcess(started.hProcess, 1);
    CloseHandle(started.hProcess);
    return status;
}
