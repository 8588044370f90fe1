// The example module's own tests, on the layer tree's test kit: a workspace
// with the module loaded, the dialogs answered from a script, the node store
// read back. The file to copy when testing a module of one's own.
#include <gtest/gtest.h>

#include "ExampleModule.h"
#include "Geo2DTestKit.h"

namespace {

using geo2d::testkit::ModuleWorkspace;

class ExampleModuleTest : public ::testing::Test {
protected:
    // Row 0 of the root's type list is the vector layer (types are listed
    // in GUID order).
    void AddRoads() {
        workspace.Answers().ExpectDialog(geo2d::testkit::kAddLayerDialog).ClickRow(0).Type("Roads").Ok();
        ASSERT_EQ(workspace.Pick("/", "创建数据层"), "");
    }

    ModuleWorkspace workspace{GEO2D_EXAMPLES_MODULE};
};

TEST_F(ExampleModuleTest, AVectorLayerNamesItsSourceOnItsNode) {
    ASSERT_EQ(workspace.Error(), "");
    AddRoads();
    EXPECT_EQ(workspace.Pick("/Roads", "关联数据"), "");
    EXPECT_EQ(workspace.Value("/Roads", "DataSource"), "vector:Roads");
    EXPECT_EQ(workspace.Pick("/Roads", "删除关联"), "");
    EXPECT_EQ(workspace.Value("/Roads", "DataSource"), "");
    // The library's own value is untouched by the module's hooks.
    EXPECT_EQ(workspace.Value("/Roads", "STATE"), "");
    EXPECT_EQ(workspace.Pick("/Roads", "关闭"), "");
    EXPECT_EQ(workspace.Value("/Roads", "STATE"), "unvisible");
}

TEST_F(ExampleModuleTest, APointGetsAGeometryAndGoesWithItsNode) {
    AddRoads();
    workspace.Answers().ExpectDialog(geo2d::testkit::kAddElementDialog).ClickRow(0).Type("p").Ok();
    ASSERT_EQ(workspace.Pick("/Roads", "添加节点"), "");
    EXPECT_EQ(workspace.Pick("/Roads/p", "关联数据"), "");
    EXPECT_EQ(workspace.Value("/Roads/p", "Geometry"), "POINT (0 0)");
    ASSERT_TRUE(workspace.HasNode("/Roads/p"));

    workspace.Answers().ExpectMessageBox(IDYES).WithText("确实要删除吗？");
    EXPECT_EQ(workspace.Pick("/Roads/p", "删除节点"), "");
    EXPECT_EQ(workspace.Find("/Roads/p"), nullptr);
    EXPECT_NE(workspace.Tree().find("Roads"), std::string::npos);
}

// A dialog the test did not script fails the pick, named by its caption.
TEST_F(ExampleModuleTest, AnUnexpectedDialogIsReportedWithItsCaption) {
    std::string failure = workspace.Pick("/", "创建数据层");
    EXPECT_NE(failure.find(u8"unexpected"), std::string::npos) << failure;
    EXPECT_NE(failure.find(u8"添加容器"), std::string::npos) << failure;
    EXPECT_EQ(workspace.Root()->getChildCount(), 0u);
}

}  // namespace
