// The per-module piece of the framework, linked into every module as the
// static library geo2d::mfc_module with hidden visibility: the module's own
// state, and the module's library start-up.
//
// Start-up: the module's CWinApp object registers itself with this state
// when it is constructed. InitInstance must run once every static object of
// the module exists. The start-up object below is defined in this file,
// which the linker takes from the static library after the module's own
// object files (libraries follow objects on the link line), so its
// initialiser runs after theirs in the module's initialisation order, and
// its destructor (ExitInstance) before theirs. Should a module's link put it
// first anyway, the platform runs InitInstance at the first switch to the
// module's state instead (AFX_MAINTAIN_STATE2).
#include "platform/mfc/Internal.h"
#include "platform/mfc/ResourceTable.h"

namespace {

AFX_MODULE_STATE& ThisModuleState() {
    // Built on first use, so that static objects of the module constructed
    // earlier (the application object, resource tables) can already use it.
    static AFX_MODULE_STATE state(TRUE);
    return state;
}

struct ModuleStartup {
    ModuleStartup() { geo2d::mfc::RunModuleStartup(&ThisModuleState()); }
    ~ModuleStartup() { geo2d::mfc::RunModuleShutdown(&ThisModuleState()); }
    ModuleStartup(const ModuleStartup&) = delete;
    ModuleStartup& operator=(const ModuleStartup&) = delete;
} g_moduleStartup;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &ThisModuleState(); }

void geo2d::mfc::RegisterModuleResources(const ResourceTable* table) {
    AddModuleResources(ThisModuleState().m_hCurrentResourceHandle, table);
}
