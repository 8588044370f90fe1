// A module of the kind the library is: a shared library with its own
// application object, module state and resources, loaded at run time by
// the module-load test. Its entry points switch to its own state as every
// entry of such a module does.
#include "mfc/afxwin.h"

#if defined(_WIN32)
#define TEST_MODULE_API extern "C" __declspec(dllexport)
#else
#define TEST_MODULE_API extern "C" __attribute__((visibility("default")))
#endif

namespace {

int g_initCalls = 0;
AFX_MODULE_STATE* g_stateDuringInit = nullptr;
int* g_exitCounter = nullptr;

class CTestModuleApp : public CWinApp {
public:
    BOOL InitInstance() override {
        ++g_initCalls;
        g_stateDuringInit = AfxGetModuleState();
        return CWinApp::InitInstance();
    }
    int ExitInstance() override {
        if (g_exitCounter) ++*g_exitCounter;
        return CWinApp::ExitInstance();
    }
};

CTestModuleApp theApp;

}  // namespace

TEST_MODULE_API int TestModuleInitCalls() { return g_initCalls; }

TEST_MODULE_API bool TestModuleInitRanInItsOwnState() { return g_stateDuringInit == AfxGetStaticModuleState(); }

TEST_MODULE_API AFX_MODULE_STATE* TestModuleState() { return AfxGetStaticModuleState(); }

TEST_MODULE_API void TestModuleCountExits(int* counter) { g_exitCounter = counter; }

// Runs the module's dialog 300 with (own_state true) or without the switch
// to the module's state.
TEST_MODULE_API INT_PTR TestModuleRunDialog(bool ownState) {
    if (!ownState) {
        CDialog dialog(300);
        return dialog.DoModal();
    }
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog dialog(300);
    return dialog.DoModal();
}
