// The roads module in a workspace of the test kit.
#include <gtest/gtest.h>

#include "Geo2DTestKit.h"

// One layer goes from creation to deletion through menu picks, each modal answer being scripted
// before the pick that needs it.
TEST(RoadsModuleTest, ARoadLayerRecordsItsSurfaceAndHoldsSigns) {
    geo2d::testkit::ModuleWorkspace workspace(ROADS_MODULE);
    ASSERT_EQ(workspace.Error(), "");

    workspace.Answers().ExpectDialog(geo2d::testkit::kAddLayerDialog).ClickRow(0).Type("Main").Ok();
    // An empty string from Pick is taken as success; ASSERT stops here because every later path
    // starts with /Main.
    ASSERT_EQ(workspace.Pick("/", "创建数据层"), "");
    EXPECT_EQ(workspace.Pick("/Main", "关联数据"), "");
    EXPECT_EQ(workspace.Value("/Main", "Surface"), "asphalt");

    workspace.Answers().ExpectDialog(geo2d::testkit::kAddElementDialog).ClickRow(0).Type("Stop").Ok();
    ASSERT_EQ(workspace.Pick("/Main", "添加节点"), "");
    EXPECT_EQ(workspace.Alias("/Main/Stop"), "Stop");

    workspace.Answers().ExpectMessageBox(IDYES).WithCaption("提示");
    EXPECT_EQ(workspace.Pick("/Main", "删除图层"), "");
    EXPECT_EQ(workspace.Find("/Main"), nullptr);
}
