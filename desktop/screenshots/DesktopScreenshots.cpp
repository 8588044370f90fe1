// Pictures of the desktop host as a person sees it, made by
// tools/render-desktop-screenshots: the main window with a populated tree,
// the tree filtered by a text typed into the filter box, an object's
// properties in the properties pane, an object's popup menu open over it,
// each of the library's three dialogs and the deletion question over the
// main window, several objects selected with the menu of one of them and the
// one question of their deletion, a drag held over where it would drop (and
// over where it may not), the modules (the box that
// tells of a refused one at the start and the Modules window), and the same
// workspace opened without the module its objects came from, the
// information bar above the tree; the window with its splitter dragged,
// maximized and restored, a menu item's help in the status bar; and the
// tree's icons at 96 and 192 DPI.
// The workspace is built through the window
// the way the end-to-end test builds it; an answerer takes each picture once
// a dialog is filled in, then closes it. The modules are found as the
// program finds them (the example module beside the program or in its
// modules folder) with an old build of a module in the user's modules
// folder, gone again at the end.
//
//   geo2d_desktop_screenshots.exe <folder>
// writes desktop-main.bmp, desktop-filter.bmp, desktop-properties.bmp, desktop-popup-menu.bmp,
// desktop-add-container.bmp, desktop-add-element.bmp, desktop-rename.bmp,
// desktop-question.bmp, desktop-several-selected.bmp,
// desktop-several-question.bmp, desktop-drag.bmp, desktop-drag-between.bmp,
// desktop-drag-refused.bmp, desktop-modules-refused.bmp, desktop-modules.bmp,
// desktop-unshown.bmp, desktop-split.bmp, desktop-maximized.bmp,
// desktop-restored.bmp, desktop-menu-help.bmp and desktop-icons.bmp there. Exit status 0 when every one was made.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreWorkspace.h"
#include "IconsPicture.h"
#include "ModuleFolders.h"
#include "PictureAnswerer.h"
#include "WindowPicture.h"
#include "WindowText.h"
#include "platform/testing/ScratchDir.h"
#include "testing/DesktopSession.h"

namespace {

using geo2d::desktop::testing::DesktopSession;
using geo2d::desktop::testing::Key;
using geo2d::mfc::DialogAction;

std::string g_folder = ".";
void* g_window = nullptr;
int g_failures = 0;

// The screen around the main window; a box shown while the window is being
// made is taken around its owner, that window.
void Save(const std::string& picture, HWND shown = nullptr) {
    const std::string path = g_folder + "/" + picture + ".bmp";
    void* around = g_window ? g_window : (shown ? GetParent(shown) : nullptr);
    if (around && SaveScreenPicture(around, path.c_str())) return;
    std::fprintf(stderr, "geo2d_desktop_screenshots: %s not saved\n", path.c_str());
    ++g_failures;
}

void Check(bool done, const std::string& what) {
    if (done) return;
    std::fprintf(stderr, "geo2d_desktop_screenshots: %s failed\n", what.c_str());
    ++g_failures;
}

Shot Adding(int row, const std::string& name, const std::string& picture = std::string()) {
    return DialogShot({DialogAction::ClickRow(row), DialogAction::Type(name)}, picture, {DialogAction::Ok()});
}

// The modules of the program's folders, the user's holding libroads.dll,
// built for another version of the layer tree (its file removed by the
// caller once the pictures are made).
geo2d::desktop::CoreWorkspaceOptions PictureModules(std::filesystem::path* oldModule) {
    namespace fs = std::filesystem;
    geo2d::desktop::ModuleFolders folders = geo2d::desktop::ProgramModuleFolders();
    std::error_code error;
    fs::create_directories(fs::path(folders.user), error);
    *oldModule = fs::path(folders.user) / "libroads.dll";
    fs::copy_file(fs::u8path(GEO2D_WRONG_VERSION_MODULE), *oldModule, fs::copy_options::overwrite_existing, error);
    Check(!error, "placing libroads.dll");
    geo2d::desktop::CoreWorkspaceOptions options;
    for (const std::wstring& module : geo2d::desktop::ModulesToLoad(folders, {}))
        options.modules.push_back(geo2d::desktop::ToUtf8(module));
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_folder = argv[1];
    geo2d::test_system::ScratchDir scratch;
    std::filesystem::path oldModule;
    geo2d::desktop::CoreWorkspaceOpener opener(PictureModules(&oldModule));
    PictureAnswerer taker([](HWND shown, const std::string& picture) { Save(picture, shown); },
                          [](const std::string& what) { Check(false, what); });
    taker.Expect(BoxShot("desktop-modules-refused", IDOK));
    auto made = std::make_unique<DesktopSession>(opener, scratch.File("pictures.geo2d"));
    DesktopSession& session = *made;
    g_window = session.Window();
    const std::string root = u8"二维图层";

    taker.Expect(Adding(0, "Roads", "desktop-add-container"));
    Check(session.Pick({root}, u8"创建数据层"), "adding Roads");
    taker.Expect(Adding(1, "Satellite"));
    Check(session.Pick({root}, u8"创建数据层"), "adding Satellite");
    taker.Expect(Adding(2, "Labels"));
    Check(session.Pick({root, "Roads"}, u8"添加图层"), "adding Labels");
    taker.Expect(Adding(0, "Bridge", "desktop-add-element"));
    Check(session.Pick({root, "Roads"}, u8"添加节点"), "adding Bridge");
    taker.Expect(Adding(1, "Ring road"));
    Check(session.Pick({root, "Roads"}, u8"添加节点"), "adding Ring road");
    taker.Expect(Adding(0, "北京"));  // typed text is CP936, as the dialogs take it
    Check(session.Pick({root, "Roads", "Labels"}, u8"添加节点"), "adding 北京");
    Check(session.Press({root, "Satellite"}, Key::Space), "hiding Satellite");
    Check(session.Press({root, "Roads", "Bridge"}, Key::Space), "hiding Bridge");
    Check(session.ClickCheckBox({root, "Roads", "Labels"}), "hiding Labels by its check box");
    taker.Expect(DialogShot({DialogAction::Clear(), DialogAction::Type("Main roads")}, "desktop-rename", {DialogAction::Ok()}));
    Check(session.Press({root, "Roads"}, Key::Rename), "renaming Roads");

    session.Tree();  // everything opened
    Check(session.Press({root, "Roads (Main roads)", "Ring road"}, Key::Menu, ""), "selecting Ring road");
    Save("desktop-main");
    Check(session.DragSplitter(-140), "dragging the splitter");
    Save("desktop-split");
    Check(session.Maximize(true), "maximizing");
    Save("desktop-maximized");
    Check(session.Maximize(false), "restoring");
    Save("desktop-restored");
    // The filter typed into its box, an object of the filtered tree chosen;
    // then the whole tree back and Labels chosen, its properties in the pane.
    Check(session.TypeFilter("road"), "typing the filter");
    Check(!session.Properties({root, "Roads (Main roads)", "Ring road"}).empty(), "choosing Ring road, filtered");
    Save("desktop-filter");
    Check(session.TypeFilter("") && session.EscapeFilter(), "clearing the filter");
    Check(!session.Properties({root, "Roads (Main roads)", "Labels"}).empty(), "choosing Labels");
    Save("desktop-properties");
    session.OnMenuShown([] { Save("desktop-popup-menu"); });
    Check(session.Pick({root, "Roads (Main roads)"}, ""), "the popup menu");
    session.OnMenuShown(nullptr);
    taker.Expect(BoxShot("desktop-question", IDNO));
    Check(session.Press({root, "Roads (Main roads)", "Ring road"}, Key::Delete), "the deletion question");

    // Several selected: the menu of one of them, and the one question of a
    // deletion of several.
    Check(session.ClickWith({root, "Roads (Main roads)", "Ring road"}, false, false) &&
              session.ClickWith({root, "Roads (Main roads)", "Labels"}, true, false) &&
              session.ClickWith({root, "Satellite"}, true, false),
          "selecting three");
    session.OnMenuShown([] { Save("desktop-several-selected"); });
    Check(session.PickOnItem({root, "Satellite"}, ""), "the menu of several");
    session.OnMenuShown(nullptr);
    taker.Expect(BoxShot("desktop-several-question", IDNO));
    session.TypeOnTree(0x2E);  // Delete
    // A drag held over its drop place: a layer highlighted as the target,
    // an insertion mark between two rows, then a layer that does not take
    // the dragged element; each given up.
    using Drop = DesktopSession::Drop;
    Check(session.DragAndHold({root, "Satellite"}, {root, "Roads (Main roads)"}, Drop::Onto,
                              [] { Save("desktop-drag"); }, false),
          "dragging Satellite onto Roads");
    Check(session.DragAndHold({root, "Roads (Main roads)", "Ring road"}, {root, "Roads (Main roads)", "Bridge"},
                              Drop::Before, [] { Save("desktop-drag-between"); }, false),
          "dragging Ring road before Bridge");
    Check(session.DragAndHold({root, "Roads (Main roads)", "Ring road"}, {root, "Roads (Main roads)", "Labels"},
                              Drop::Onto, [] { Save("desktop-drag-refused"); }, false),
          "dragging Ring road onto Labels");

    geo2d::desktop::testing::ModulesView modules;
    Check(session.ReadModulesWindow(geo2d::desktop::testing::By::Keyboard, geo2d::desktop::testing::Closing::Escape,
                                    &modules, [](void*) { Save("desktop-modules"); }),
          "the Modules window");
    // The last of this workspace: Satellite shown again, its item's help read while highlighted.
    session.OnItemHighlighted([] { Save("desktop-menu-help"); });
    Check(session.Pick({root, "Satellite"}, u8"打开"), "the menu help");
    session.OnItemHighlighted(nullptr);
    std::error_code ignored;
    std::filesystem::remove(oldModule, ignored);

    // One workspace at a time: the first window goes before the next opens.
    made.reset();
    geo2d::desktop::CoreWorkspaceOpener bare{geo2d::desktop::CoreWorkspaceOptions{}};
    DesktopSession without(bare, scratch.File("pictures.geo2d"));
    g_window = without.Window();
    Check(!without.InfoBar().empty(), "the information bar");
    without.Tree();
    Save("desktop-unshown");
    Check(SaveIconsPicture((g_folder + "/desktop-icons.bmp").c_str()), "the icons");
    return g_failures == 0 ? 0 : 1;
}
