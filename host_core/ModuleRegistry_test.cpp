// The host's module register in process: a refused module leaves nothing of
// itself in the host's registries, GUIDs are told well-formed or not, a
// module is found by its bare name (in the current folder, then in the
// search folders) or its path the way the system names it, and a damaged
// file is refused before it is loaded.
#include "ModuleRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ModuleFolders.h"
#include "SystemLibrary.h"
#include "platform/testing/ScratchDir.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DLayerRootFactory.h"

namespace geo2d::host {
namespace {

TEST(ModuleRegistryTest, ARefusedModuleLeavesNothingRegistered) {
    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    VESK::CGeo2DLayerRootFactory root("二维图层", GUID_LAYER_ROOT);
    ModuleRegistry registry(containers, elements);
    registry.AddLibraryType(&root, "library");
    std::string error;
    ASSERT_TRUE(registry.Load(GEO2D_EXAMPLES_MODULE, &error)) << error;
    const size_t types = registry.Types().size();
    ASSERT_EQ(types, 8u);

    // The first of their types passed the checks before the fault showed.
    for (const char* fault : {"duplicate_guid", "throwing_attach"}) {
        SCOPED_TRACE(fault);
        std::string path = std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + system::kModulePrefix + "geo2d_broken_" + fault +
                           system::kModuleSuffix;
        EXPECT_FALSE(registry.Load(path, &error));
        EXPECT_NE(error.find(fault), std::string::npos) << error;
        EXPECT_EQ(registry.Types().size(), types);
        EXPECT_EQ(registry.Modules().size(), 1u);
        EXPECT_EQ(containers.getFactoryList("二维图层").size(), 4u);
        EXPECT_EQ(elements.getFactoryList("二维元素").size(), 4u);
        EXPECT_EQ(containers.getFactory("{0B5E0000-0000-4000-8000-000000000004}"), nullptr);
    }
    EXPECT_TRUE(registry.DetachAll().empty());
    EXPECT_EQ(containers.getFactoryList("二维图层").size(), 1u);
    EXPECT_EQ(elements.getFactoryList("二维元素").size(), 0u);
}

TEST(ModuleRegistryTest, TellsRegistryFormGuids) {
    struct Case {
        const char* text;
        bool wellFormed;
    };
    const Case cases[] = {
        {"{AB2951D6-ED6C-47ff-8A19-855392E76BFB}", true},
        {"{ab2951d6-ed6c-47FF-8a19-855392e76bfb}", true},
        {"AB2951D6-ED6C-47ff-8A19-855392E76BFB", false},
        {"{AB2951D6-ED6C-47ff-8A19-855392E76BF}", false},
        {"{AB2951D6-ED6C-47ff-8A19-855392E76BFBB}", false},
        {"{AB2951D6ED6C-47ff-8A19-855392E76BFB0}", false},
        {"{GB2951D6-ED6C-47ff-8A19-855392E76BFB}", false},
        {"{ 0x9537542c, 0x9554, 0x4ed8, { 0xba, 0x10, 0x7d, 0x2, 0x70, 0xe0, 0x4c, 0x6a } }", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRegistryGuid(c.text), c.wellFormed) << c.text;
}

// A bare name is a file of the current folder, as given or decorated the
// way the system names modules; a name with a folder separator is a path
// (either separator on Windows).
TEST(ModuleRegistryTest, FindsAModuleByItsBareNameOrItsPath) {
    test_system::ScratchDir dir;
    const std::string decorated = std::string(system::kModulePrefix) + "copy" + system::kModuleSuffix;
    std::filesystem::copy_file(GEO2D_EXAMPLES_MODULE, std::filesystem::u8path(dir.File(decorated)));
    // Back to the folder the test started in, however the test ends.
    struct InFolder {
        explicit InFolder(const std::string& folder) { std::filesystem::current_path(std::filesystem::u8path(folder)); }
        ~InFolder() { std::filesystem::current_path(before); }
        std::filesystem::path before = std::filesystem::current_path();
    } inFolder(dir.Path());
    struct Case {
        std::string name;
        std::string found;
    };
    std::vector<Case> cases = {
        {"copy", "./" + decorated},
        {decorated, "./" + decorated},
        {"nothing", ""},
        {dir.File(decorated), dir.File(decorated)},
        {"./" + decorated, "./" + decorated},
    };
#if defined(_WIN32)
    cases.push_back({".\\" + decorated, ".\\" + decorated});
#endif
    for (const Case& c : cases) {
        std::string tried;
        EXPECT_EQ(FindModuleFile(c.name, &tried), c.found) << c.name << ": " << tried;
    }
    std::string tried;
    FindModuleFile("nothing", &tried);
    EXPECT_EQ(tried, "./nothing and ./" + std::string(system::kModulePrefix) + "nothing" + system::kModuleSuffix +
                         " in the current folder");
    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    ModuleRegistry registry(containers, elements);
    std::string error;
    EXPECT_TRUE(registry.Load("copy", &error)) << error;
    EXPECT_EQ(registry.Modules().at(0)->file, decorated);
    EXPECT_TRUE(registry.DetachAll().empty());
}

// A bare name not in the current folder is looked for in each search folder
// in turn, as given and decorated; the first folder that has it wins.
TEST(ModuleRegistryTest, FindsABareNameInTheSearchFoldersInTurn) {
    test_system::ScratchDir dir;
    const std::string decorated = std::string(system::kModulePrefix) + "roads" + system::kModuleSuffix;
    for (const char* folder : {"first", "second"}) std::filesystem::create_directory(std::filesystem::u8path(dir.File(folder)));
    std::filesystem::copy_file(GEO2D_EXAMPLES_MODULE, std::filesystem::u8path(dir.File("second/" + decorated)));
    std::filesystem::copy_file(GEO2D_EXAMPLES_MODULE, std::filesystem::u8path(dir.File("second/rivers")));
    const std::vector<std::string> folders = {dir.File("missing"), dir.File("first"), dir.File("second")};
    struct Case {
        std::string name;
        std::string found;
    };
    const Case cases[] = {
        {"roads", InFolder(dir.File("second"), decorated)},
        {decorated, InFolder(dir.File("second"), decorated)},
        {"rivers", InFolder(dir.File("second"), "rivers")},
        {"lakes", ""},
    };
    for (const Case& c : cases) {
        std::string tried;
        EXPECT_EQ(FindModuleFile(c.name, &tried, folders), c.found) << c.name << ": " << tried;
    }
    std::string tried;
    FindModuleFile("lakes", &tried, folders);
    EXPECT_EQ(tried, "./lakes and ./" + std::string(system::kModulePrefix) + "lakes" + system::kModuleSuffix +
                         " in the current folder, then in " + folders[0] + ", then in " + folders[1] + ", then in " +
                         folders[2]);

    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    ModuleRegistry registry(containers, elements);
    registry.SetSearchFolders(folders);
    std::string error;
    EXPECT_FALSE(registry.Load("lakes", &error));
    EXPECT_EQ(error, "cannot find the module lakes (looked for " + tried + ")");
    ASSERT_TRUE(registry.Load("roads", &error)) << error;
    EXPECT_EQ(registry.Modules().at(0)->file, decorated);
    EXPECT_TRUE(registry.DetachAll().empty());
}

// Each of these would reach the system's loader without the header check; a
// file cut short would end this process inside it.
TEST(ModuleRegistryTest, RefusesADamagedFileBeforeTheLoaderSeesIt) {
    test_system::ScratchDir dir;
    std::ifstream in(std::filesystem::u8path(GEO2D_EXAMPLES_MODULE), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = dir.File("libcut" + std::string(system::kModuleSuffix));
    std::ofstream(std::filesystem::u8path(cut), std::ios::binary) << whole.substr(0, 4000);
    std::filesystem::create_directory(std::filesystem::u8path(dir.File("folder")));
    struct Case {
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {cut, "the module file " + system::AbsolutePath(cut) + " is refused: it is cut short: the file has 4000 bytes"},
        {dir.File("folder"), "the module file " + dir.File("folder") + " is refused: it is a folder, not a module file"},
    };
    VESK::ContainerCreator containers;
    VESK::ElementCreator elements;
    ModuleRegistry registry(containers, elements);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(registry.Load(c.name, &error));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_TRUE(registry.Modules().empty());
        EXPECT_TRUE(registry.Types().empty());
    }
    std::string error;
    EXPECT_TRUE(registry.Load(GEO2D_EXAMPLES_MODULE, &error)) << error;
    EXPECT_TRUE(registry.DetachAll().empty());
}

}  // namespace
}  // namespace geo2d::host
