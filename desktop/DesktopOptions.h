// The desktop host's command line: geo2d-desktop [--workspace FILE]
// [--memory]. Arguments arrive as the system gives them, UTF-16.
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
    bool help = false;
};

// What the options are, for --help and for a wrong command line.
extern const wchar_t* const kDesktopUsage;

// Reads the arguments after the program's name. False with the reason in
// *error for an unknown option or a missing value.
bool ParseDesktopOptions(const std::vector<std::wstring>& args, DesktopOptions* options, std::wstring* error);

}  // namespace geo2d::desktop
