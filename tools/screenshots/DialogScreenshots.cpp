// Pictures of the layer tree's three dialogs and its two kinds of message
// box, as the Windows build shows them: the tree is grown from its menus,
// as in the end-to-end test, and an answerer saves each window when it has
// been filled in the way a person would, then closes it.
//
//   geo2d_dialog_screenshots.exe <folder>
// writes dialog-add-container.bmp, dialog-add-element.bmp,
// dialog-rename.bmp, message-refusal.bmp and message-question.bmp there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeBinder.h"
#include "PictureAnswerer.h"
#include "WindowPicture.h"
#include "layers/TreeGrowthTestHost.h"

namespace {

using geo2d::mfc::DialogAction;
using growth_test::TreeGrowthTestHost;

std::string g_folder = ".";

void Save(HWND window, const std::string& picture) {
    const std::string path = g_folder + "/" + picture + ".bmp";
    EXPECT_TRUE(SaveWindowPicture(window, path.c_str())) << path;
}

void Admit(VESK::ContainerSupportFilter& filter, const std::string& guid, const std::string& name,
           const std::string& description) {
    auto* type = new VESK::Object(name, guid);
    type->setDescription(description);
    filter.add(guid, type);
}

void Pick(VESK::FunctionItemManager* object, const std::string& caption) {
    ASSERT_NE(object, nullptr) << caption;
    object->unRegisterFunctions();
    object->registerFunctions();
    object->onExecute(caption, 0, 0);
}

TEST(DialogScreenshots, TheThreeDialogsAndBothMessageBoxes) {
    TreeGrowthTestHost host;
    NodeBinder binder{host.workspace, growth_test::WORKSPACE};
    host.root->setDisplayName("二维图层");
    Admit(host.childFilter, "{A0000000-0000-4000-8000-000000000001}", "矢量图层", "点、线、面要素");
    Admit(host.childFilter, "{B0000000-0000-4000-8000-000000000001}", "栅格图层", "影像与格网");
    Admit(host.elementFilter, "{A0000000-0000-4000-8000-000000000002}", "线元素", "道路、河流");
    Admit(host.elementFilter, "{B0000000-0000-4000-8000-000000000002}", "面元素", "湖泊、地块");

    PictureAnswerer taker(Save, [](const std::string& what) { ADD_FAILURE() << what; });
    // The add-container dialog with a row chosen and a name typed; then the
    // refusal of an OK without a type; then a layer is added.
    taker.Expect(DialogShot({DialogAction::ClickRow(1), DialogAction::Type("道路")}, "dialog-add-container",
                            {DialogAction::ClickBelowRows(), DialogAction::Ok(), DialogAction::ClickRow(0),
                             DialogAction::Type("道路"), DialogAction::Ok()}));
    taker.Expect(BoxShot("message-refusal", IDOK));
    Pick(host.root, "创建数据层");
    ASSERT_EQ(host.root->getChildCount(), 1u);

    taker.Expect(DialogShot({DialogAction::ClickRow(1), DialogAction::Type("长江大桥")}, "dialog-add-element",
                            {DialogAction::Cancel()}));
    Pick(dynamic_cast<VESK::CGeo2DBaseLayer*>(host.root->getChild(0)), "添加节点");

    taker.Expect(DialogShot({DialogAction::Clear(), DialogAction::Type("城市道路")}, "dialog-rename",
                            {DialogAction::Escape()}));
    Pick(host.root, "重命名");

    taker.Expect(BoxShot("message-question", IDNO));
    Pick(host.root, "删除所有数据层");
    EXPECT_TRUE(taker.Done());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) g_folder = argv[1];
    return RUN_ALL_TESTS();
}
