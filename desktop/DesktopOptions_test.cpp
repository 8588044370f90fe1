// The desktop host's command line.
#include "DesktopOptions.h"

#include <gtest/gtest.h>

namespace geo2d::desktop {
namespace {

// Runs a table of command lines through ParseDesktopOptions and compares the result, the path or
// error text and the memory flag; --help is tried apart, as the table has no column for it.
TEST(DesktopOptionsTest, ReadsTheWorkspaceAsTheShellDoesAndRefusesTheRest) {
    struct Case {
        std::vector<std::wstring> args;
        bool accepted;
        std::wstring path;  // or the error
        bool inMemory;
    };
    const Case cases[] = {
        {{}, true, L"workspace.geo2d", false},
        {{L"--workspace", L"D:\\maps\\北京.geo2d"}, true, L"D:\\maps\\北京.geo2d", false},
        {{L"--memory"}, true, L"workspace.geo2d", true},
        {{L"--workspace"}, false, L"--workspace needs a file name", false},
        {{L"--workspace", L""}, false, L"--workspace needs a file name", false},
        {{L"--wrokspace", L"w"}, false, L"unknown option --wrokspace", false},
    };
    for (const Case& c : cases) {
        // Made afresh for each case, so the defaults are back and a path or flag from one row
        // cannot make the next one pass.
        DesktopOptions options;
        std::wstring error;
        EXPECT_EQ(ParseDesktopOptions(c.args, &options, &error), c.accepted) << c.path;
        EXPECT_EQ(c.accepted ? options.workspacePath : error, c.path);
        EXPECT_EQ(options.inMemory, c.inMemory);
    }
    DesktopOptions help;
    std::wstring error;
    EXPECT_TRUE(ParseDesktopOptions({L"--help"}, &help, &error) && help.help);
}

}  // namespace
}  // namespace geo2d::desktop
