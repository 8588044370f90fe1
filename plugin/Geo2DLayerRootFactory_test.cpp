// The module's way in: the root factory and its descriptor record, and the
// module's application object.
#include "plugin/Geo2DLayerRootFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "layers/Geo2DLayerRoot.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/QuorvelApp.h"
#include "plugin/testing/FailingAllocator.h"

namespace {

using VESK::CGeo2DLayerRootFactory;

TEST(Geo2DLayerRootFactoryTest, PassesItsTextsToTheBase) {
    CGeo2DLayerRootFactory factory("二维图层", GUID_LAYER_ROOT);
    EXPECT_EQ(factory.getType(), "二维图层");
    EXPECT_EQ(factory.getGuid(), GUID_LAYER_ROOT);
    EXPECT_EQ(factory.getText(), "用户自定义插件");
    CGeo2DLayerRootFactory copy(factory);
    EXPECT_EQ(copy.getType(), "二维图层");
    EXPECT_EQ(copy.getGuid(), GUID_LAYER_ROOT);
}

// Whatever GUID the factory was given, its roots carry the root type, and
// they take the instance name as it comes.
TEST(Geo2DLayerRootFactoryTest, BuildsRootsOfTheRootTypeUnderAnyName) {
    CGeo2DLayerRootFactory factory("another type text", "{SOME-OTHER-GUID}");
    for (const char* name : {"", "root", "二维根"}) {
        SCOPED_TRACE(name);
        VESK::Container* root = factory.createInstance(name);
        ASSERT_NE(root, nullptr);
        EXPECT_NE(dynamic_cast<VESK::CGeo2DLayerRoot*>(root), nullptr);
        EXPECT_EQ(root->getName(), name);
        EXPECT_EQ(root->getGUID(), GUID_LAYER_ROOT);
        EXPECT_EQ(root->getClassName(), GUID_LAYER_ROOT);
        factory.destroyInstance(root);
    }
    factory.destroyInstance(nullptr);
}

// Out of memory at any allocation of createInstance (the root, its base
// layer's texts, its listener or the listener's place with the kernel): the
// exception reaches the caller, no root is handed out and every block taken
// on the way is given back. The last failure is the listener's.
TEST(Geo2DLayerRootFactoryTest, OutOfMemoryReachesTheCallerAndLeavesNothing) {
    CGeo2DLayerRootFactory factory("二维图层", GUID_LAYER_ROOT);
    const std::string name = "a root name too long for the short-string buffer";
    // One root made and given back first, so that the kernel's listener
    // table has the room it keeps: room kept is not a block left behind.
    factory.destroyInstance(factory.createInstance(name));
    long failures = 0;
    for (long nth = 1; nth < 1000; ++nth) {
        SCOPED_TRACE(nth);
        long before = geo2d::testing::LiveAllocations();
        VESK::Container* root = nullptr;
        bool thrown = false;
        bool failed = false;
        {
            geo2d::testing::FailingAllocation failing(nth);
            try {
                root = factory.createInstance(name);
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
            failed = failing.Failed();
        }
        EXPECT_EQ(thrown, failed);
        if (!failed) {
            ASSERT_NE(root, nullptr);
            factory.destroyInstance(root);
            break;
        }
        ++failures;
        EXPECT_EQ(root, nullptr);
        EXPECT_EQ(geo2d::testing::LiveAllocations(), before);
    }
    EXPECT_GE(failures, 2);
}

// One record for every factory; its two texts are set again on every call,
// even when someone changed them in between; the other four stay empty.
TEST(Geo2DLayerRootFactoryTest, HandsOutOneDescriptorRecord) {
    CGeo2DLayerRootFactory first("二维图层", GUID_LAYER_ROOT);
    auto second = std::make_unique<CGeo2DLayerRootFactory>("二维图层", GUID_LAYER_ROOT);
    const VESK::ContainerFunction& record = first.getContainerFunction();
    EXPECT_EQ(&record, &CGeo2DLayerRootFactory::fLayerFunc);
    CGeo2DLayerRootFactory::fLayerFunc.typeName = "changed";
    CGeo2DLayerRootFactory::fLayerFunc.typeDescription.clear();
    EXPECT_EQ(&second->getContainerFunction(), &record);
    second.reset();
    EXPECT_EQ(&first.getContainerFunction(), &record);
    EXPECT_EQ(record.typeName, "二维图层根结点");
    EXPECT_EQ(record.typeDescription, "二维图层根结点");
    EXPECT_EQ(record.typeGuid, "");
    EXPECT_EQ(record.typeFamily, "");
    EXPECT_EQ(record.typeIcon, "");
    EXPECT_EQ(record.typeAuthor, "");
}

// The framework's start-up has found the module's application object and run
// its InitInstance.
TEST(QuorvelAppTest, IsTheModulesApplicationObject) {
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    EXPECT_EQ(state->m_pCurrentWinApp, &theApp);
    EXPECT_TRUE(state->m_bInitialized);
    EXPECT_EQ(theApp.m_pszAppName, nullptr);
    EXPECT_TRUE(theApp.InitInstance());
}

}  // namespace
