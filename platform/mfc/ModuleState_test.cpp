// The module's application object and its library start-up, and the
// module-state switch: the test executable is a module of its own, with
// its own state, resources and application object.
#include <gtest/gtest.h>

#include "mfc/afxwin.h"
#include "platform/mfc/ResourceTable.h"
#include "testdata/TestResource.h"

namespace {

struct StartupRecord {
    int initCalls = 0;
    AFX_MODULE_STATE* stateDuringInit = nullptr;
    CWinApp* appDuringInit = nullptr;
};

StartupRecord g_startup;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("测试") {}
    BOOL InitInstance() override {
        ++g_startup.initCalls;
        g_startup.stateDuringInit = AfxGetModuleState();
        g_startup.appDuringInit = AfxGetApp();
        return CWinApp::InitInstance();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
END_MESSAGE_MAP()

CTestApp theApp;

TEST(ModuleStateTest, TheLibraryStartUpCalledInitInstanceOnceInTheModulesOwnState) {
    // Where the platforms differ: this test program is no DLL, and a Windows
    // program has no entry point after its constructors, so there its
    // start-up runs at the first use of its state, here; on Linux it ran
    // before main.
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    EXPECT_EQ(g_startup.initCalls, 1);
    EXPECT_EQ(g_startup.stateDuringInit, state);
    EXPECT_EQ(g_startup.appDuringInit, &theApp);
    EXPECT_TRUE(AfxGetStaticModuleState()->m_bInitialized);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        EXPECT_EQ(AfxGetApp(), &theApp);
        EXPECT_STREQ(AfxGetAppName(), "测试");
    }
    EXPECT_EQ(g_startup.initCalls, 1);  // switching again does not start the module again
}

TEST(ModuleStateTest, SwitchesNestAndEachRestoresTheStateBeforeIt) {
    AFX_MODULE_STATE other(TRUE);
    AFX_MODULE_STATE* process = AfxGetModuleState();
    EXPECT_EQ(AfxGetApp(), nullptr);  // the process's state has no application object here
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        {
            AFX_MANAGE_STATE(&other);
            EXPECT_EQ(AfxGetModuleState(), &other);
            EXPECT_EQ(geo2d::mfc::FindDialogResource(AfxGetResourceHandle(), IDD_TEST_DIALOG), nullptr);
        }
        EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
        EXPECT_NE(geo2d::mfc::FindDialogResource(AfxGetResourceHandle(), IDD_TEST_DIALOG), nullptr);
    }
    EXPECT_EQ(AfxGetModuleState(), process);
}

TEST(ModuleStateTest, TheModulesResourceTableIsRegisteredUnderItsOwnInstance) {
    HINSTANCE module = AfxGetStaticModuleState()->m_hCurrentResourceHandle;
    const geo2d::mfc::ResourceTable* table = geo2d::mfc::ModuleResourceTable(module, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->sourceName, "TestDialogs.rc");
    EXPECT_EQ(table->dialogCount, 3u);
    EXPECT_EQ(table->versionInfo, nullptr);
    EXPECT_EQ(geo2d::mfc::ModuleResourceTable(module, 1), nullptr);
    EXPECT_EQ(geo2d::mfc::FindDialogResource(AfxGetModuleState()->m_hCurrentResourceHandle, IDD_TEST_DIALOG), nullptr);
}

}  // namespace
