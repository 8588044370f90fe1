// geo2d-desktop: the desktop host. Tries the modules of its folders and
// those given once (ModuleFolders.h; none with --no-modules), opens the
// workspace given (as the shell: --workspace FILE, workspace.geo2d in the
// current folder by default) with those that loaded, tells the person of
// any refused, and runs the main window until it is closed. Exit status 0,
// or 1 when the command line is wrong.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "DesktopOptions.h"
#include "MainWindow.h"
#include "ModuleFolders.h"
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

CoreWorkspaceOptions ProgramWorkspaces(const DesktopOptions& given) {
    CoreWorkspaceOptions options;
    options.noModules = given.noModules;
    if (!given.noModules)
        for (const std::wstring& module : ModulesToLoad(ProgramModuleFolders(), given.modules))
            options.modules.push_back(ToUtf8(module));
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
    CoreWorkspaceOpener opener(ProgramWorkspaces(options));
    MainWindow window(opener, L"Software\\Geo2D Layer Tree\\Desktop");
    window.OnClosed([] { PostQuitMessage(0); });
    window.OpenWorkspace(options.inMemory ? std::wstring() : options.workspacePath);
    window.Show(show);
    UpdateWindow(window.Handle());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (window.TranslateShortcut(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
