// geo2d-desktop: the desktop host. Opens the workspace given (as the shell:
// --workspace FILE, workspace.geo2d in the current folder by default), with
// the example module beside the program when it is there, and runs the main
// window until it is closed. Exit status 0, or 1 when the command line is
// wrong.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "DesktopOptions.h"
#include "MainWindow.h"
#include "PersonAnswerer.h"
#include "WindowText.h"

namespace {

using namespace geo2d::desktop;

std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; i < count; ++i) args.emplace_back(words[i]);
    LocalFree(words);
    return args;
}

// The example module of layer and element types, when it sits beside the
// program (UTF-8 path, as the core takes paths).
std::vector<std::string> ModulesBeside() {
    wchar_t program[MAX_PATH * 2] = {0};
    GetModuleFileNameW(nullptr, program, MAX_PATH * 2);
    std::wstring folder(program);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    const std::wstring module = folder + L"libgeo2d_examples.dll";
    if (GetFileAttributesW(module.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    return {ToUtf8(module)};
}

CoreWorkspaceOptions ProgramWorkspaces() {
    CoreWorkspaceOptions options;
    options.modules = ModulesBeside();
    options.systemText = [](const std::string& utf8) { return ToLibraryText(FromUtf8(utf8)); };
    return options;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    // First: every message box, ours too, goes to the installed answerer.
    PersonAnswering person;
    DesktopOptions options;
    std::wstring error;
    if (!ParseDesktopOptions(Arguments(), &options, &error) || options.help) {
        const std::wstring text = options.help ? std::wstring(kDesktopUsage) : error + L"\n\n" + kDesktopUsage;
        MessageBoxW(nullptr, text.c_str(), L"geo2d-desktop", options.help ? MB_OK : MB_OK | MB_ICONERROR);
        return options.help ? 0 : 1;
    }
    CoreWorkspaceOpener opener(ProgramWorkspaces());
    MainWindow window(opener, L"Software\\Geo2D Layer Tree\\Desktop");
    window.OnClosed([] { PostQuitMessage(0); });
    window.OpenWorkspace(options.inMemory ? std::wstring() : options.workspacePath);
    ShowWindow(window.Handle(), show);
    UpdateWindow(window.Handle());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (window.TranslateShortcut(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
