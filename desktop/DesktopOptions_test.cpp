// The desktop host's command line.
#include "DesktopOptions.h"

#include <gtest/gtest.h>

namespace geo2d::desktop {
namespace {

// Runs a table of command lines through ParseDesktopOptions, each into fresh options, and checks
// the answer, the text and the fields left behind. The --help switch is tried apart after the
// loop, as the table has no column for it.
TEST(DesktopOptionsTest, ReadsTheWorkspaceAndTheModulesAndRefusesTheRest) {
    struct Case {
        std::vector<std::wstring> args;
        bool accepted;
        // Which of the two it is depends on accepted; the workspace path a refused line leaves
        // behind is not compared.
        std::wstring path;  // or the error
        bool inMemory;
        // Compared for refused lines too, so what was read before the refusal has to stay:
        // --no-modules --module roads expects {roads} and noModules true, in either order. With
        // --module, an empty value and --memory, inMemory stays false, since reading stops at the
        // empty value.
        std::vector<std::wstring> modules;
        bool noModules;
    };
    const Case cases[] = {
        {{}, true, L"workspace.geo2d", false, {}, false},
        {{L"--workspace", L"D:\\maps\\北京.geo2d"}, true, L"D:\\maps\\北京.geo2d", false, {}, false},
        {{L"--memory"}, true, L"workspace.geo2d", true, {}, false},
        {{L"--workspace"}, false, L"--workspace needs a file name", false, {}, false},
        {{L"--workspace", L""}, false, L"--workspace needs a file name", false, {}, false},
        // A value that is an option is a forgotten value, not a file of that name.
        {{L"--workspace", L"--memory"}, false, L"--workspace needs a file name, and --memory is an option", false, {}, false},
        {{L"--module", L"/?"}, false, L"--module needs a module's path, and /? is an option", false, {}, false},
        {{L"--workspace", L".\\--memory"}, true, L".\\--memory", false, {}, false},
        {{L"--wrokspace", L"w"}, false, L"unknown option --wrokspace", false, {}, false},
        // --module repeats, in the order given, before or after the workspace.
        {{L"--module", L"roads", L"--workspace", L"w.geo2d", L"--module", L"D:\\模块\\libpipes.dll"},
         true, L"w.geo2d", false, {L"roads", L"D:\\模块\\libpipes.dll"}, false},
        {{L"--module"}, false, L"--module needs a module's path", false, {}, false},
        {{L"--module", L"", L"--memory"}, false, L"--module needs a module's path", false, {}, false},
        {{L"--no-modules", L"--memory"}, true, L"workspace.geo2d", true, {}, true},
        {{L"--no-modules", L"--module", L"roads"}, false,
         L"--no-modules starts with no module; --module cannot go with it", false, {L"roads"}, true},
        {{L"--module", L"roads", L"--no-modules"}, false,
         L"--no-modules starts with no module; --module cannot go with it", false, {L"roads"}, true},
    };
    for (const Case& c : cases) {
        // Made anew for each case, or the modules and flags one line set would still be there for
        // the next.
        DesktopOptions options;
        std::wstring error;
        EXPECT_EQ(ParseDesktopOptions(c.args, &options, &error), c.accepted) << c.path;
        EXPECT_EQ(c.accepted ? options.workspacePath : error, c.path);
        EXPECT_EQ(options.inMemory, c.inMemory) << c.path;
        EXPECT_EQ(options.modules, c.modules) << c.path;
        EXPECT_EQ(options.noModules, c.noModules) << c.path;
    }
    DesktopOptions help;
    std::wstring error;
    // Asking for help is an accepted command line, not a refusal, so a caller has to look at the
    // help flag itself.
    EXPECT_TRUE(ParseDesktopOptions({L"--help"}, &help, &error) && help.help);
}

}  // namespace
}  // namespace geo2d::desktop
