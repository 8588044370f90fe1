// Modules in the desktop host as a person meets them: the program's module
// folders, refused modules told once in one box over the main window while
// the program goes on with the rest, the Modules window opened from the
// Help menu by the keyboard and the mouse and read back through its lists'
// messages, and a start with no module but the library.
//
// Windows only (under Wine and Xvfb in the Windows build).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "ModuleFolders.h"
#include "WindowText.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "plugin/Geo2DConstants.h"
#include "resources/resource.h"
#include "testing/DesktopSession.h"

namespace geo2d::desktop {
namespace {

using geo2d::mfc::ScriptedModalAnswerer;
using testing::By;
using testing::Closing;
using testing::DesktopSession;
using testing::ModulesView;

const std::string kRoot = u8"二维图层";
const std::vector<std::string> kLoadedHeadings = {"Module", "API version", "Kind", "Type", "GUID", "Folder"};
const std::vector<std::string> kRefusedHeadings = {"Module", "Reason", "Folder"};

std::wstring WindowsPath(const std::string& path) {
    std::wstring wide = FromUtf8(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

class DesktopModulesTest : public ::testing::Test {
protected:
    DesktopModulesTest() { answerer.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; }); }

    // The program's start: the modules tried, the window opened on a workspace.
    void Start(const CoreWorkspaceOptions& options) {
        session.reset();
        opener = std::make_unique<CoreWorkspaceOpener>(options);
        session = std::make_unique<DesktopSession>(*opener, folder.File("w.geo2d"));
        ASSERT_TRUE(session->Opened()) << session->Status();
    }

    static CoreWorkspaceOptions With(const std::vector<std::string>& modules) {
        CoreWorkspaceOptions options;
        options.modules = modules;
        return options;
    }

    void AddRoads(const std::string& name) {
        answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).ClickRow(0).Type(name).Ok();
        ASSERT_TRUE(session->Pick({kRoot}, u8"创建数据层"));
    }

    geo2d::test_system::ScratchDir folder;
    ScriptedModalAnswerer answerer;
    std::unique_ptr<CoreWorkspaceOpener> opener;
    std::unique_ptr<DesktopSession> session;
};

TEST_F(DesktopModulesTest, RefusedModulesAreToldOnceAndTheProgramGoesOnWithTheRest) {
    answerer.ExpectMessageBox(IDOK);
    Start(With({GEO2D_EXAMPLES_MODULE, GEO2D_WRONG_VERSION_MODULE, GEO2D_DUPLICATE_GUID_MODULE}));
    ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
    const auto& told = answerer.MessageBoxes()[0];
    EXPECT_EQ(told.owner, session->Window());
    EXPECT_EQ(told.caption, "Geo2D Layer Tree");
    EXPECT_EQ(told.flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    for (const char* says : {"Some modules could not be loaded; the program goes on without them.\n",
                             "\nthe module libgeo2d_broken_wrong_version.dll was built for the layer tree API version 2",
                             "\nthe module libgeo2d_broken_duplicate_guid.dll is refused: ",
                             "\n\nHelp > Modules lists every module."})
        EXPECT_NE(told.text.find(says), std::string::npos) << says << "\n" << told.text;

    // The program goes on with the example module: its types are offered.
    AddRoads("Roads");
    EXPECT_EQ(session->Tree(), kRoot + "\n  Roads\n");
    // Other workspaces open with the modules that loaded, and nothing is told again.
    ASSERT_TRUE(session->NewWithDialog(folder.File("fresh.geo2d"))) << session->Status();
    AddRoads("Rivers");
    ASSERT_TRUE(session->OpenWithDialog(folder.File("w.geo2d"))) << session->Status();
    EXPECT_EQ(session->Tree(), kRoot + "\n  Roads\n");
    EXPECT_EQ(answerer.MessageBoxes().size(), 1u);

    ModulesView view;
    ASSERT_TRUE(session->ReadModulesWindow(By::Keyboard, Closing::Escape, &view));
    EXPECT_EQ(view.summary, "The library and 1 module loaded; 2 modules refused.");
    EXPECT_TRUE(view.focusOnLoaded);
    EXPECT_EQ(view.loaded.headings, kLoadedHeadings);
    ASSERT_EQ(view.loaded.rows.size(), 8u);
    const std::vector<std::string>& library = view.loaded.rows[0];
    EXPECT_EQ(library[0], "libgeo2d_layer_tree.dll");
    EXPECT_EQ(std::vector<std::string>(library.begin() + 1, library.end() - 1),
              (std::vector<std::string>{"1", "layer", u8"二维图层根结点", GUID_LAYER_ROOT}));
    for (size_t row = 1; row < 8; ++row) {
        const std::vector<std::string>& type = view.loaded.rows[row];
        EXPECT_EQ(type[0], "libgeo2d_examples.dll");
        EXPECT_EQ(type[1], "1");
        EXPECT_EQ(type[2], row <= 3 ? "layer" : "element") << row;
        EXPECT_EQ(type[4].size(), 38u) << type[4];
        // The build tree holds the library and its modules in one folder.
        EXPECT_EQ(type[5], library[5]);
    }
    EXPECT_EQ(view.refused.headings, kRefusedHeadings);
    ASSERT_EQ(view.refused.rows.size(), 2u);
    EXPECT_EQ(view.refused.rows[0][0], "libgeo2d_broken_wrong_version.dll");
    EXPECT_EQ(view.refused.rows[1][0], "libgeo2d_broken_duplicate_guid.dll");
    EXPECT_EQ(view.refused.rows[1][1].find("the module libgeo2d_broken_duplicate_guid.dll is refused: "), 0u);
    EXPECT_EQ(answerer.MessageBoxes().size(), 1u);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// Every way a person reaches the window and closes it; with nothing
// refused, no box is told at the start.
TEST_F(DesktopModulesTest, TheModulesWindowOpensFromTheHelpMenuAndClosesEveryWayAPersonCloses) {
    Start(With({GEO2D_EXAMPLES_MODULE}));
    const struct {
        By by;
        Closing closing;
    } cases[] = {{By::Mouse, Closing::CloseButton}, {By::Keyboard, Closing::Enter},
                 {By::Mouse, Closing::CloseBox}, {By::Keyboard, Closing::Escape}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.closing));
        ModulesView view;
        ASSERT_TRUE(session->ReadModulesWindow(c.by, c.closing, &view));
        EXPECT_EQ(view.summary, "The library and 1 module loaded; 0 modules refused.");
        EXPECT_EQ(view.loaded.rows.size(), 8u);
        EXPECT_EQ(view.refusedTitle, "Refused modules: none");
        EXPECT_TRUE(view.refused.rows.empty());
    }
    AddRoads("Roads");
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// --no-modules: the library's own root type alone; a workspace still opens.
TEST_F(DesktopModulesTest, NoModulesStartsWithTheLibraryAlone) {
    CoreWorkspaceOptions options;
    options.noModules = true;
    Start(options);
    EXPECT_EQ(session->Tree(), kRoot + "\n");
    ModulesView view;
    ASSERT_TRUE(session->ReadModulesWindow(By::Keyboard, Closing::Escape, &view));
    EXPECT_EQ(view.summary, "Started with --no-modules: the library's own types only; no modules folder was searched.");
    ASSERT_EQ(view.loaded.rows.size(), 1u);
    EXPECT_EQ(view.loaded.rows[0][4], GUID_LAYER_ROOT);
    EXPECT_TRUE(view.refused.rows.empty());
    EXPECT_TRUE(answerer.MessageBoxes().empty());
}

// Help > About, from the keyboard: the project's version, in a box owned by
// the main window.
TEST_F(DesktopModulesTest, HelpAboutTellsTheVersion) {
    Start(With({GEO2D_EXAMPLES_MODULE}));
    answerer.ExpectMessageBox(IDOK).WithCaption("About Geo2D Layer Tree");
    ASSERT_TRUE(session->ChooseFromMenuBar('H', "&About Geo2D Layer Tree"));
    ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
    EXPECT_EQ(answerer.MessageBoxes()[0].owner, session->Window());
    EXPECT_EQ(answerer.MessageBoxes()[0].text.find("Geo2D Layer Tree " GEO2D_VERSION "\n"), 0u)
        << answerer.MessageBoxes()[0].text;
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// The modules folder beside the program, then the user's own, then those
// given; in a build tree the example module beside the program stands in
// for the modules folder's.
TEST_F(DesktopModulesTest, ModulesComeFromTheFoldersBesideTheProgramAndTheUsers) {
    namespace fs = std::filesystem;
    const fs::path program = fs::u8path(folder.File(u8"程序"));
    const fs::path user = fs::u8path(folder.File("user"));
    fs::create_directories(program / "modules" / "folder.dll");
    fs::create_directories(user);
    fs::copy_file(fs::u8path(GEO2D_EXAMPLES_MODULE), program / "libgeo2d_examples.dll");
    fs::copy_file(fs::u8path(GEO2D_WRONG_VERSION_MODULE), user / "libroads.dll");
    fs::copy_file(fs::u8path(GEO2D_WRONG_VERSION_MODULE), user / "notes.txt");
    const ModuleFolders folders{WindowsPath(program.u8string()), WindowsPath(user.u8string())};
    const std::wstring beside = folders.program + L"\\libgeo2d_examples.dll";
    const std::wstring inModules = folders.program + L"\\modules\\libgeo2d_examples.dll";
    const std::wstring users = folders.user + L"\\libroads.dll";

    EXPECT_EQ(ModulesToLoad(folders, {L"given.dll"}), (std::vector<std::wstring>{beside, users, L"given.dll"}));
    EXPECT_EQ(ModulesToLoad(ModuleFolders{folders.program, WindowsPath(folder.File("none"))}, {}),
              (std::vector<std::wstring>{beside}));
    fs::copy_file(fs::u8path(GEO2D_EXAMPLES_MODULE), program / "modules" / "libgeo2d_examples.dll");
    const std::vector<std::wstring> modules = ModulesToLoad(folders, {});
    ASSERT_EQ(modules, (std::vector<std::wstring>{inModules, users}));

    // Loaded as the program loads them: the modules folder's, and the
    // user's refused and told.
    CoreWorkspaceOptions options;
    for (const std::wstring& module : modules) options.modules.push_back(ToUtf8(module));
    answerer.ExpectMessageBox(IDOK);
    Start(options);
    ASSERT_EQ(answerer.MessageBoxes().size(), 1u);
    EXPECT_NE(answerer.MessageBoxes()[0].text.find("A module could not be loaded; the program goes on without it.\n"
                                                   "\nthe module libroads.dll was built for"),
              std::string::npos)
        << answerer.MessageBoxes()[0].text;
    ModulesView view;
    ASSERT_TRUE(session->ReadModulesWindow(By::Mouse, Closing::Escape, &view));
    ASSERT_EQ(view.loaded.rows.size(), 8u);
    EXPECT_EQ(view.loaded.rows[1][5], ToUtf8(folders.program + L"\\modules"));
    ASSERT_EQ(view.refused.rows.size(), 1u);
    EXPECT_EQ(view.refused.rows[0][0], "libroads.dll");
    EXPECT_EQ(view.refused.rows[0][2], ToUtf8(folders.user));
    AddRoads("Roads");
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

}  // namespace
}  // namespace geo2d::desktop
