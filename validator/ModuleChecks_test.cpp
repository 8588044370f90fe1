// geo2d-validate end to end: the real binary on the example module (every
// check passes), on each deliberately broken module (the check meant for the
// fault fails and names the type and its GUID), and on files that are not
// modules. The binary is run through the shell's test runner, which starts
// any program with arguments and standard input. The same on Linux and on
// Windows, where each check's child is started through CreateProcessW; what
// differs is the modules' file names, how a crash is named, and the file
// that is a shared library but not a module.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

std::string Broken(const std::string& fault) {
    return std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + ModuleFile("geo2d_broken_" + fault);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ValidatorTest, TheExampleModulePassesEveryCheckAtEveryLevel) {
    for (const char* level : {"1", "2", "3"}) {
        SCOPED_TRACE(level);
        ShellResult result = RunShell({"--level", level, GEO2D_EXAMPLES_MODULE_FILE}, "");
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_FALSE(Contains(result.out, "FAIL")) << result.out;
        EXPECT_TRUE(Contains(result.out, "  pass  loads ")) << result.out;
    }
    ShellResult thorough = RunShell({GEO2D_EXAMPLES_MODULE_FILE}, "");
    EXPECT_TRUE(Contains(thorough.out, u8"9 checks: 9 passed, 0 failed, 0 not run\n")) << thorough.out;
    ShellResult json = RunShell({"--json", GEO2D_EXAMPLES_MODULE_FILE}, "");
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(Contains(json.out, "{\"module\": \"" + ModuleFile("geo2d_examples") + "\", \"path\": ")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"passed\": true")) << json.out;
    EXPECT_TRUE(Contains(json.out, "{\"id\": \"reopen\", \"title\": \"save and reopen keep the tree\", \"status\": "
                                   "\"passed\", \"findings\": []}"))
        << json.out;
}

struct Caught {
    const char* fault;
    const char* check;
    std::string finding;  // a part of the finding's line
};

// Each broken module fails the check meant for its fault, with a finding
// that names the module (and the type and GUID where one is at fault).
TEST(ValidatorTest, EachBrokenModuleIsCaughtByTheCheckMeantForIt) {
    const Caught cases[] = {
        {"duplicate_guid", "registers",
         u8"libgeo2d_broken_duplicate_guid.so: registers: the module libgeo2d_broken_duplicate_guid.so is refused: its "
         u8"element type 坏元素 {0B5E0000-0000-4000-8000-000000000001} has a GUID taken already"},
        {"throwing_hook", "menus",
         u8"libgeo2d_broken_throwing_hook.so: 坏图层 {0B5E0000-0000-4000-8000-000000000005}: menus: \"关联数据\" (its "
         u8"own dialogs cancelled): std::runtime_error (\"the data source is gone\") came out of onExecute"},
        {"missing_export", "exports", u8"libgeo2d_broken_missing_export.so: exports: it does not export geo2d_module_attach"},
        {"self_deleting", "self-removal",
         u8"libgeo2d_broken_self_deleting.so: 坏图层 {0B5E0000-0000-4000-8000-000000000007}: self-removal: "},
        {"wrong_version", "version",
         u8"libgeo2d_broken_wrong_version.so: version: it was built for the layer tree API version 2; this package "
         u8"speaks version 1"},
        {"utf8_names", "names",
         u8"libgeo2d_broken_utf8_names.so: 坏图层 {0B5E0000-0000-4000-8000-000000000009}: names: its name is UTF-8 bytes"},
#if defined(_WIN32)
        {"crashing_hook", "menus",
         u8"libgeo2d_broken_crashing_hook.so: 坏图层 {0B5E0000-0000-4000-8000-000000000011}: menus: the check did not end "
         u8"cleanly: it crashed with exception 0xC0000005 (an access violation)"},
#elif defined(__SANITIZE_ADDRESS__)
        {"crashing_hook", "menus",
         u8"libgeo2d_broken_crashing_hook.so: 坏图层 {0B5E0000-0000-4000-8000-000000000011}: menus: the check did not end "
         u8"cleanly: it ended with exit status 1: "},
#else
        {"crashing_hook", "menus",
         u8"libgeo2d_broken_crashing_hook.so: 坏图层 {0B5E0000-0000-4000-8000-000000000011}: menus: the check did not end "
         u8"cleanly: it was killed by SIGSEGV"},
#endif
#if defined(__SANITIZE_ADDRESS__)
        // Only a host under the leak checker sees the lost block.
        {"leaking_hook", "menus",
         u8"libgeo2d_broken_leaking_hook.so: 坏图层 {0B5E0000-0000-4000-8000-000000000010}: menus: the check did not end "
         u8"cleanly: it ended with exit status 1: "},
#endif
    };
    for (const Caught& c : cases) {
        SCOPED_TRACE(c.fault);
        ShellResult result = RunShell({Broken(c.fault)}, "");
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_TRUE(Contains(result.out, std::string("  FAIL  ") + c.check + " ")) << result.out;
        EXPECT_TRUE(Contains(result.out, WithModuleNames(c.finding))) << result.out;
    }
}

// What the loader would crash on (a file cut short) is told by its headers,
// as the hosts tell it, before any check loads it.
TEST(ValidatorTest, RefusesWhatIsNotAModule) {
    TempDir dir;
    WriteFile(dir.Path("text.so"), "not a shared library\n");
    WriteFile(dir.Path("cut.so"), ReadFile(GEO2D_EXAMPLES_MODULE_FILE).substr(0, 4000));
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir.Path("folder.so"))));
#if defined(_WIN32)
    // Windows names its own words for a file that is not a DLL; a DLL of the
    // build that is no module stands for the program of Linux.
    const std::string notLibrary = u8"it is not a DLL: it does not begin with";
    const std::pair<std::string, std::string> program = {std::string(GEO2D_BROKEN_MODULE_DIR) + "/libsqlite3.dll",
                                                         u8"it exports none of geo2d_module_api_version"};
    // A folder does not even open as a file there.
    const std::string folder = u8"cannot read";
#else
    const std::string notLibrary = u8"it is not a shared library: it does not begin with";
    const std::pair<std::string, std::string> program = {"/bin/true", u8"it is not a shared library: it is a program"};
    const std::string folder = u8"it is a folder, not a module file";
#endif
    const std::pair<std::string, std::string> cases[] = {
        {dir.Path("text.so"), notLibrary},
        {dir.Path("missing.so"), u8"cannot read"},
        program,
        {dir.Path("cut.so"), u8"it is cut short: the file has 4000 bytes, but its "},
        {dir.Path("folder.so"), folder},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        ShellResult result = RunShell({file}, "");
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(Contains(result.err, "geo2d-validate: " + file + u8" is not a module of the layer tree: " + reason))
            << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace geo2d::shell::testing
