// The desktop host's command line (see DesktopOptions.h).
#include "DesktopOptions.h"

namespace geo2d::desktop {

// Reads the command line one argument at a time into a DesktopOptions whose defaults stand for
// whatever is not given. A later option overwrites an earlier one, and the first bad argument ends
// the reading.
const wchar_t* const kDesktopUsage =
    L"geo2d-desktop [--workspace FILE] [--memory]\n"
    L"  --workspace FILE  the workspace file, made when it does not exist (default workspace.geo2d)\n"
    L"  --memory          an in-memory workspace, gone when the program ends\n"
    L"  --help            this text";

bool ParseDesktopOptions(const std::vector<std::wstring>& args, DesktopOptions* options, std::wstring* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--workspace") {
            // The bound is tested before args[i + 1] is read. An empty name is refused too, since
            // WorkspaceOpener takes an empty path for an in-memory workspace.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                *error = L"--workspace needs a file name";
                return false;
            }
            options->workspacePath = args[++i];
        } else if (arg == L"--memory") {
            options->inMemory = true;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            options->help = true;
        } else {
            *error = L"unknown option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace geo2d::desktop
