// The module's application object, after its file's text constants, and
// what the module's start-up and tear-down do with it.
#include "StartupRecorder.h"
#include "mfc/afxwin.h"
#include "platform/mfc/ResourceTable.h"

namespace {

// Declared before theApp, so within this file it is constructed first and destroyed last.
const StartupRecorder kConstants("constants of StartupApp.cpp");
// Stays null until InitInstance notes the handle; until then ModuleStateAlive() answers false.
const void* g_resourceHandle = nullptr;

class CStartupApp : public CWinApp {
public:
    CStartupApp() { StartupJournalAppend("+theApp"); }
    ~CStartupApp() override { StartupJournalAppend(ModuleStateAlive() ? "-theApp (module state alive)" : "-theApp"); }
    BOOL InitInstance() override {
        // Both must hold: the current state is the module's own, and the application found through
        // it is this object.
        bool own = AfxGetModuleState() == AfxGetStaticModuleState() && AfxGetApp() == this;
        StartupJournalAppend(own ? "InitInstance in the module's state" : "InitInstance in another state");
        NoteModuleResourceHandle(AfxGetResourceHandle());
        return CWinApp::InitInstance();
    }
    int ExitInstance() override {
        StartupJournalAppend(ModuleStateAlive() ? "ExitInstance (module state alive)" : "ExitInstance");
        return CWinApp::ExitInstance();
    }
};

CStartupApp theApp;

}  // namespace

void NoteModuleResourceHandle(const void* instance) { g_resourceHandle = instance; }

bool ModuleStateAlive() {
    HINSTANCE instance = static_cast<HINSTANCE>(const_cast<void*>(g_resourceHandle));
    // Looks up dialog 300 as a probe: while its template can be found under the handle, the module
    // state counts as alive.
    return instance && geo2d::mfc::FindDialogResource(instance, 300) != nullptr;
}
