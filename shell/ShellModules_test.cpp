// The shell's modules end to end: what `modules` and `types` list, how a
// bare module name is found (the current folder, then the installation's
// modules folder and GEO2D_MODULE_PATH), which modules and module files are
// refused at load and with what message, and what the shell does when a
// module's hook throws. Scripts and expected texts are UTF-8, and name
// module files as Linux does; on Windows they are held against the output
// with the system's names (libNAME.dll) and paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

std::string Broken(const std::string& fault) {
    return std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + ModuleFile("geo2d_broken_" + fault);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(WithModuleNames(part)) != std::string::npos;
}

// Where the shell looks after the current folder: lib/geo2d/modules of the
// prefix its binary is installed in (here the build tree's) on Linux, the
// modules folder beside the program on Windows (named from its drive, which
// under Wine the build's own path lacks: the folder's end is held against it).
std::string InstalledFolder() {
    const std::string shell = ShellBinary();
    const std::string bin = shell.substr(0, shell.find_last_of("/\\"));
#if defined(_WIN32)
    return AsSystemPath(bin.substr(bin.find_last_of("/\\")) + "/modules");
#else
    return bin.substr(0, bin.rfind('/')) + "/lib/geo2d/modules";
#endif
}

#if !defined(_WIN32)
// GEO2D_MODULE_PATH for the shells started while it lives.
class ModulePath {
public:
    explicit ModulePath(const std::string& list) { setenv("GEO2D_MODULE_PATH", list.c_str(), 1); }
    ModulePath(const ModulePath&) = delete;
    ModulePath& operator=(const ModulePath&) = delete;
    ~ModulePath() { unsetenv("GEO2D_MODULE_PATH"); }
};
#endif

TEST(ShellModulesTest, ListsTheLoadedModulesAndEveryRegisteredType) {
    ShellResult result = RunShell({"--memory", "--quiet"}, "modules\ntypes\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The module's full path follows: from "/" on Linux, from its drive on Windows.
#if defined(_WIN32)
    const std::string listed = WithModuleNames(u8"modules: 1\n  libgeo2d_examples.so  API version 1, 7 types  ");
    const size_t path = result.out.find(listed) + listed.size();
    EXPECT_EQ(result.out.compare(path + 1, 2, ":\\"), 0) << result.out;
#else
    EXPECT_TRUE(Contains(result.out, u8"modules: 1\n  libgeo2d_examples.so  API version 1, 7 types  /")) << result.out;
#endif
    EXPECT_TRUE(Contains(result.out, u8"types: 8\n")) << result.out;
    EXPECT_TRUE(Contains(result.out, u8"  layer   二维图层  {AB2951D6-ED6C-47ff-8A19-855392E76BFB}  二维图层根结点 — "
                                     u8"二维图层根结点  (libgeo2d_layer_tree.so.1)\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, u8"  element 二维元素  {CF728091-A3B4-45C6-E0D7-F8192A3B4C57}  注记 — "
                                     u8"放在图上的文字  (libgeo2d_examples.so)\n"))
        << result.out;
}

// A bare name is a file of the current folder (or lib<name>.so there), not
// something for the dynamic loader's search path.
TEST(ShellModulesTest, FindsABareModuleNameInTheCurrentFolder) {
    TempDir dir;
    WriteFile(dir.Path(ModuleFile("copy")), ReadFile(GEO2D_EXAMPLES_MODULE_FILE));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.Path("").c_str()), 0);
    for (const std::string& name : {ModuleFile("copy"), std::string("copy"), "./" + ModuleFile("copy")}) {
        SCOPED_TRACE(name);
        ShellResult result = RunShell({"--memory", "--quiet", "--no-examples", "--module", name}, "modules\n");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, u8"  libcopy.so  API version 1, 7 types  " + AsSystemPath(dir.Path("libcopy.so"))))
            << result.out;
    }
    ShellResult missing = RunShell({"--memory", "--no-examples", "--module", "nothing"}, "");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.err, u8"cannot find the module nothing (looked for ./nothing and ./libnothing.so in "
                                      u8"the current folder, then in "))
        << missing.err;
    EXPECT_TRUE(Contains(missing.err, InstalledFolder() + ")\n")) << missing.err;
    ASSERT_EQ(chdir(here), 0);
}

#if !defined(_WIN32)
// After the current folder and the installation's modules folder, each
// folder of GEO2D_MODULE_PATH in turn; the error lists every place. These two
// name Linux's files and words (':' between folders, ELF's refusals); on
// Windows the host core's tests run the same search (ModuleFolders_test)
// and the PE refusals of real and cut files, leaving no workspace file
// (ModuleFileCheck_test), under Wine.
TEST(ShellModulesTest, FindsABareModuleNameOnTheModulePath) {
    TempDir dir;
    for (const char* folder : {"first", "second"}) ASSERT_EQ(mkdir(dir.Path(folder).c_str(), 0700), 0);
    WriteFile(dir.Path("second/libroads.so"), ReadFile(GEO2D_EXAMPLES_MODULE_FILE));
    WriteFile(dir.Path("first/rivers"), ReadFile(GEO2D_EXAMPLES_MODULE_FILE));
    ModulePath path(dir.Path("first") + ":" + dir.Path("missing") + "::" + dir.Path("second"));
    const std::pair<const char*, std::string> found[] = {{"roads", "second/libroads.so"}, {"rivers", "first/rivers"}};
    for (const auto& [name, file] : found) {
        SCOPED_TRACE(name);
        ShellResult result = RunShell({"--memory", "--quiet", "--no-examples", "--module", name}, "modules\n");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, u8"API version 1, 7 types  " + dir.Path(file) + "\n")) << result.out;
    }
    ShellResult missing = RunShell({"--memory", "--no-examples", "--module", "lakes"}, "");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.err, u8"geo2d-shell: cannot find the module lakes (looked for ./lakes and ./liblakes.so in "
                                      u8"the current folder, then in " + InstalledFolder() + u8", then in " +
                                      dir.Path("first") + u8", then in " + dir.Path("missing") + u8", then in " +
                                      dir.Path("second") + ")\n"))
        << missing.err;
}

// A module file the loader would crash on, or that is no shared library, is
// refused by its headers with the reason (exit status 1, no crash); neither
// such a refusal nor one at attach leaves a new workspace file behind.
TEST(ShellModulesTest, RefusesADamagedModuleFileAndMakesNoWorkspace) {
    TempDir dir;
    WriteFile(dir.Path("libcut.so"), ReadFile(GEO2D_EXAMPLES_MODULE_FILE).substr(0, 4000));
    WriteFile(dir.Path("libprogram.so"), ReadFile(ShellBinary()));
    WriteFile(dir.Path("libtext.so"), "not a module\n");
    ASSERT_EQ(mkdir(dir.Path("libfolder.so").c_str(), 0700), 0);
    const std::pair<std::string, std::string> refusals[] = {
        {dir.Path("libcut.so"), u8"/libcut.so is refused: it is cut short: the file has 4000 bytes, but its "},
        {dir.Path("libprogram.so"), u8"/libprogram.so is refused: it is not a shared library: it is a program"},
        {dir.Path("libtext.so"), u8"/libtext.so is refused: it is not a shared library: it does not begin with"},
        {dir.Path("libfolder.so"), u8"/libfolder.so is refused: it is a folder, not a module file\n"},
        {Broken("duplicate_guid"), u8"the module libgeo2d_broken_duplicate_guid.so is refused: "},
    };
    for (const auto& [module, message] : refusals) {
        SCOPED_TRACE(module);
        ShellResult result = RunShell({"--workspace", dir.Path("new.geo2d"), "--module", module}, "tree\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(Contains(result.err, "geo2d-shell: ")) << result.err;
        EXPECT_TRUE(Contains(result.err, message)) << result.err;
        EXPECT_EQ(result.out, "");
        for (const char* file : {"new.geo2d", "new.geo2d-journal", "new.geo2d-wal", "new.geo2d-shm"})
            EXPECT_NE(access(dir.Path(file).c_str(), F_OK), 0) << file;
    }
}

#endif

struct Refusal {
    const char* what;
    std::vector<std::string> modules;
    std::string message;
};

// Each refusal names the module and, where one is at fault, the GUID; the
// shell does not start (exit status 1).
TEST(ShellModulesTest, RefusesBrokenModulesNamingTheModuleAndTheGuid) {
    TempDir dir;
    WriteFile(dir.Path(ModuleFile("copy")), ReadFile(GEO2D_EXAMPLES_MODULE_FILE));
    const Refusal refusals[] = {
        {"duplicate GUID within a module", {Broken("duplicate_guid")},
         u8"the module libgeo2d_broken_duplicate_guid.so is refused: its element type 坏元素 "
         u8"{0B5E0000-0000-4000-8000-000000000001} has a GUID taken already by the layer type 坏图层 "
         u8"{0B5E0000-0000-4000-8000-000000000001} of the same module"},
        {"GUID of another module", {dir.Path(ModuleFile("copy"))},
         u8"the module libcopy.so is refused: its layer type 矢量图层 {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} has a "
         u8"GUID taken already by the layer type 矢量图层 {6F1C2A3B-4D5E-4F60-8A71-92B3C4D5E6F1} of "
         u8"libgeo2d_examples.so"},
        {"the root's GUID", {Broken("root_guid")},
         u8"the module libgeo2d_broken_root_guid.so is refused: its layer type 坏图层 "
         u8"{AB2951D6-ED6C-47ff-8A19-855392E76BFB} has the layer root's GUID"},
        {"malformed GUID", {Broken("malformed_guid")},
         u8"the module libgeo2d_broken_malformed_guid.so is refused: the GUID \"0B5E0001-0000-4000-8000-000000000003\" "
         u8"of its element type 坏元素 is not in registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"},
        {"loaded twice", {GEO2D_EXAMPLES_MODULE_FILE},
         u8"the module libgeo2d_examples.so is loaded already (from "},
        {"throwing attach", {Broken("throwing_attach")},
         u8"the module libgeo2d_broken_throwing_attach.so threw std::runtime_error (\"attach gave up half way\") out "
         u8"of geo2d_module_attach; it is refused"},
        {"missing export", {Broken("missing_export")},
         u8"the module libgeo2d_broken_missing_export.so exports no geo2d_module_attach; it is refused"},
        {"wrong version", {Broken("wrong_version")},
         u8"the module libgeo2d_broken_wrong_version.so was built for the layer tree API version 2; this host speaks "
         u8"version 1; it is refused"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        std::vector<std::string> args = {"--memory"};
        for (const std::string& module : refusal.modules) args.insert(args.end(), {"--module", module});
        ShellResult result = RunShell(args, "types\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(Contains(result.err, refusal.message)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// "关联数据" of the broken layer writes a value to its node and throws: the
// shell names the command, the object, its type and module and the
// exception, stops the script, and the workspace keeps nothing of it.
TEST(ShellModulesTest, AThrowingHookIsReportedAndTheWorkspaceIsLeftAsItWas) {
    TempDir dir;
    std::vector<std::string> args = {"--workspace", dir.Path("w.geo2d"), "--quiet", "--module", Broken("throwing_hook")};
    // Row 1 of the root's type list: the broken type's GUID sorts first.
    ShellResult built = RunShell(args, u8"pick / 创建数据层\nclick 1\ntype Bad\nok\n");
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string before = RunShell(args, "tree\nstore /Bad\n").out;
    ASSERT_TRUE(Contains(before, u8"坏图层")) << before;

    ShellResult failed = RunShell(args, u8"pick /Bad 关联数据\ntree\n");
    EXPECT_EQ(failed.status, 2);
    EXPECT_TRUE(Contains(failed.err, u8"error: \"关联数据\" on #1 /Bad [坏图层 {0B5E0000-0000-4000-8000-000000000005}, "
                                     u8"module libgeo2d_broken_throwing_hook.so] failed: std::runtime_error (\"the data "
                                     u8"source is gone\") came out of its onExecute; the workspace is as it was before "
                                     u8"the command"))
        << failed.err;
    EXPECT_EQ(RunShell(args, "tree\nstore /Bad\n").out, before);

    // In memory the store cannot drop the batch: the shell says so.
    ShellResult inMemory = RunShell({"--memory", "--quiet", "--module", Broken("throwing_hook")},
                                    u8"pick / 创建数据层\nclick 1\ntype Bad\nok\npick /Bad 关联数据\n");
    EXPECT_EQ(inMemory.status, 2);
    EXPECT_TRUE(Contains(inMemory.err, u8"came out of its onExecute; the in-memory workspace keeps what the command "
                                       u8"changed before it failed"))
        << inMemory.err;
}

}  // namespace
}  // namespace geo2d::shell::testing
