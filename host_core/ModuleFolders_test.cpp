// The folders a bare module name is looked for in: the installation's
// modules folder for a program's path, the list of GEO2D_MODULE_PATH, and
// the shell's search made of both.
#include "ModuleFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace geo2d::host {
namespace {

// Pins the text rules of the folder search with tables of inputs and results in each platform's
// own path form, then runs the shell's whole search against a changed environment. This helper
// sets a variable of the running process or, given null, removes it, so the test that uses it can
// leave GEO2D_MODULE_PATH unset at its end.
void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    SetEnvironmentVariableA(name, value);
#else
    if (value) setenv(name, value, 1);
    else unsetenv(name);
#endif
}

TEST(ModuleFoldersTest, SplitsTheModulePathInItsOrderLeavingOutEmptyEntries) {
    // Building the lists from the constant lets one table serve both platforms.
    const std::string s(1, kModulePathSeparator);
    struct Case {
        std::string list;
        std::vector<std::string> folders;
    };
    // Separators at the start, doubled in the middle and at the end each make an empty entry, and
    // a list of separators alone gives no folders at all.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one" + s + "two" + s + "three", {"one", "two", "three"}},
        {s + "one" + s + s + "two" + s, {"one", "two"}},
        {s + s, {}},
        {u8"模块" + s + "with space", {u8"模块", "with space"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitModulePath(c.list), c.folders) << c.list;
}

TEST(ModuleFoldersTest, FindsTheModulesFolderOfTheProgramsInstallation) {
    struct Case {
        std::string program;
        std::string folder;
    };
#if defined(_WIN32)
    const Case cases[] = {
        {"C:\\Users\\me\\Geo2D\\bin\\geo2d-shell.exe", "C:\\Users\\me\\Geo2D\\bin\\modules"},
        {"", ""},
    };
#else
    // The third program sits at the root: taking its folder twice leaves an empty prefix, and the
    // result still begins with one slash.
    const Case cases[] = {
        {"/opt/geo2d/bin/geo2d-shell", "/opt/geo2d/lib/geo2d/modules"},
        {"/usr/bin/geo2d-shell", "/usr/lib/geo2d/modules"},
        {"/geo2d-shell", "/lib/geo2d/modules"},
        {"", ""},
    };
#endif
    for (const Case& c : cases) EXPECT_EQ(InstalledModulesFolder(c.program), c.folder) << c.program;
    // Just its presence is tested, since the path depends on where the test program was built.
    EXPECT_FALSE(ProgramFile().empty());
}

TEST(ModuleFoldersTest, TheShellLooksInItsInstallationThenInTheModulePath) {
    const std::string s(1, kModulePathSeparator);
    const std::string installed = InstalledModulesFolder(ProgramFile());
    // The doubled separator shows that empty entries are dropped in the full search too. Neither
    // folder exists or needs to, because the search list is not checked against the disk.
    SetEnvironment("GEO2D_MODULE_PATH", ("first" + s + s + "second").c_str());
    EXPECT_EQ(ShellModuleFolders(), (std::vector<std::string>{installed, "first", "second"}));
    // With the variable gone its text is empty, which splits into no entries and leaves the
    // installed folder alone.
    SetEnvironment("GEO2D_MODULE_PATH", nullptr);
    EXPECT_EQ(ShellModuleFolders(), std::vector<std::string>{installed});
}

TEST(ModuleFoldersTest, JoinsAFolderAndAFileWithOneSeparator) {
#if defined(_WIN32)
    EXPECT_EQ(InFolder("C:\\mods", "libroads.dll"), "C:\\mods\\libroads.dll");
    EXPECT_EQ(InFolder("C:\\mods\\", "libroads.dll"), "C:\\mods\\libroads.dll");
    // The ending forward slash is accepted as a separator on Windows and kept as written, not
    // turned into a backslash.
    EXPECT_EQ(InFolder("C:/mods/", "libroads.dll"), "C:/mods/libroads.dll");
#else
    EXPECT_EQ(InFolder("/mods", "libroads.so"), "/mods/libroads.so");
    EXPECT_EQ(InFolder("/mods/", "libroads.so"), "/mods/libroads.so");
#endif
    // An empty folder must not add a separator, which would turn the bare name into a path at the
    // root.
    EXPECT_EQ(InFolder("", "libroads.so"), "libroads.so");
}

}  // namespace
}  // namespace geo2d::host
