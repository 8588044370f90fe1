// Pictures of the layer tree's three dialogs and its two kinds of message
// box, as the Windows build shows them: the tree is grown from its menus,
// as in the end-to-end test, and an answerer saves each window when it has
// been filled in the way a person would, then closes it. The dialogs offer
// the example module's own layer and element types, as a person who loads
// it sees them.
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
#include "examples/ExampleModule.h"
#include "layers/TreeGrowthTestHost.h"

namespace {

using geo2d::mfc::DialogAction;
using growth_test::TreeGrowthTestHost;

std::string g_folder = ".";

void Save(HWND window, const std::string& picture) {
    const std::string path = g_folder + "/" + picture + ".bmp";
    EXPECT_TRUE(SaveWindowPicture(window, path.c_str())) << path;
}

struct OfferedType {
    const char* guid;
    const char* name;
    const char* description;
};

// The example module's types, in the words it registers them with.
const OfferedType kLayerTypes[] = {
    {GEO2D_EXAMPLE_VECTOR_LAYER, "矢量图层", "点、线、面要素的图层"},
    {GEO2D_EXAMPLE_RASTER_LAYER, "栅格图层", "影像与格网数据的图层"},
    {GEO2D_EXAMPLE_ANNOTATION_LAYER, "注记图层", "文字注记的图层"},
};
const OfferedType kElementTypes[] = {
    {GEO2D_EXAMPLE_POINT_ELEMENT, "点", "单个位置上的要素"},
    {GEO2D_EXAMPLE_LINE_ELEMENT, "线", "由折线连成的要素"},
    {GEO2D_EXAMPLE_POLYGON_ELEMENT, "面", "闭合区域的要素"},
    {GEO2D_EXAMPLE_LABEL_ELEMENT, "注记", "放在图上的文字"},
};

// Replaces what filter admits by types; the filter owns the type objects.
template <size_t N>
void Offer(VESK::ContainerSupportFilter& filter, const OfferedType (&types)[N]) {
    filter.removeAll();
    for (const OfferedType& offered : types) {
        auto* type = new VESK::Object(offered.name, offered.guid);
        type->setDescription(offered.description);
        filter.add(offered.guid, type);
    }
}

void Pick(VESK::FunctionItemManager* object, const std::string& caption) {
    ASSERT_NE(object, nullptr) << caption;
    object->unRegisterFunctions();
    object->registerFunctions();
    object->onExecute(caption, 0, 0);
}

TEST(DialogScreenshots, TheThreeDialogsAndBothMessageBoxes) {
    // Before the host: the layer it makes lives in the host's tree, which
    // goes first.
    growth_test::LayerFactory vectorLayers("二维图层", GEO2D_EXAMPLE_VECTOR_LAYER);
    TreeGrowthTestHost host;
    NodeBinder binder{host.workspace, growth_test::WORKSPACE};
    host.root->setDisplayName("二维图层");
    Offer(host.childFilter, kLayerTypes);
    Offer(host.elementFilter, kElementTypes);
    vectorLayers.setContainerChildSupportFilter(&host.childFilter);
    vectorLayers.setElementSupportFilter(&host.elementFilter);
    host.containers.registerFactory(&vectorLayers);

    PictureAnswerer taker(Save, [](const std::string& what) { ADD_FAILURE() << what; });
    // The add-container dialog with a row chosen and a name typed; then the
    // refusal of an OK without a type; then a vector layer is added.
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
