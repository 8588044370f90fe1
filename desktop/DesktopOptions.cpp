// The desktop host's command line (see DesktopOptions.h).
#include "DesktopOptions.h"

namespace geo2d::desktop {

const wchar_t* const kDesktopUsage =
    L"geo2d-desktop [--workspace FILE] [--memory] [--module PATH]... [--no-modules]\n"
    L"  --workspace FILE  the workspace file, made when it does not exist (default workspace.geo2d)\n"
    L"  --memory          an in-memory workspace, gone when the program ends\n"
    L"  --module PATH     one more module of layer and element types (repeatable)\n"
    L"  --no-modules      no module but the library itself, no folder searched; not with --module\n"
    L"  --help            this text";

namespace {

// A value that is itself an option ("--workspace --memory") is a forgotten
// value, not a file of that name; such a file is still reachable as .\--memory.
bool IsOption(const std::wstring& text) { return text.compare(0, 2, L"--") == 0 || text == L"-h" || text == L"/?"; }

// The value after args[*i], taken; false when there is none or it is an option
// (then *value is that option).
bool TakeValue(const std::vector<std::wstring>& args, size_t* i, std::wstring* value) {
    if (*i + 1 == args.size() || args[*i + 1].empty()) return false;
    *value = args[*i + 1];
    if (IsOption(*value)) return false;
    ++*i;
    return true;
}

}  // namespace

bool ParseDesktopOptions(const std::vector<std::wstring>& args, DesktopOptions* options, std::wstring* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        std::wstring value;
        if (arg == L"--workspace" || arg == L"--module") {
            if (!TakeValue(args, &i, &value)) {
                *error = arg + (arg == L"--module" ? L" needs a module's path" : L" needs a file name");
                if (!value.empty()) *error += L", and " + value + L" is an option";
                return false;
            }
            if (arg == L"--module") options->modules.push_back(value);
            else options->workspacePath = value;
        } else if (arg == L"--memory") {
            options->inMemory = true;
        } else if (arg == L"--no-modules") {
            options->noModules = true;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            options->help = true;
        } else {
            *error = L"unknown option " + arg;
            return false;
        }
    }
    if (options->noModules && !options->modules.empty()) {
        *error = L"--no-modules starts with no module; --module cannot go with it";
        return false;
    }
    return true;
}

}  // namespace geo2d::desktop
