// The desktop host's command line: geo2d-desktop [--workspace FILE]
// [--memory] [--module PATH]... [--no-modules]. Arguments arrive as the
// system gives them, UTF-16.
#pragma once

#include <string>
#include <vector>

namespace geo2d::desktop {

struct DesktopOptions {
    // The workspace file (SQLite), made when it does not exist; as the
    // shell, workspace.geo2d in the current folder by default.
    std::wstring workspacePath = L"workspace.geo2d";
    // An in-memory workspace, gone when the program ends.
    bool inMemory = false;
    // Further modules, each a path (or a bare name in the current folder),
    // loaded after those of the modules folders.
    std::vector<std::wstring> modules;
    // No module but the library itself: no folder searched, and --module
    // refused as a wrong command line.
    bool noModules = false;
    bool help = false;
};

// What the options are, for --help and for a wrong command line.
extern const wchar_t* const kDesktopUsage;

// Reads the arguments after the program's name. False with the reason in
// *error for an unknown option, a missing value, or --module together
// with --no-modules.
bool ParseDesktopOptions(const std::vector<std::wstring>& args, DesktopOptions* options, std::wstring* error);

}  // namespace geo2d::desktop
