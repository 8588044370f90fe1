// The per-module piece of the framework, linked into every module as the
// static library geo2d::mfc_module (hidden on Linux, unexported on Windows):
// the module's own state and the module's library start-up.
//
// Start-up and tear-down of a module, in order:
//   1. The runtime constructs the module's static objects. The application
//      object and the generated resource tables only enrol themselves here,
//      in records that need no constructor, so nothing depends on the order
//      in which the runtime visits the module's files (ELF runs them in link
//      order, mingw in reverse).
//   2. The library start-up runs once every static object exists: on
//      Windows from the DLL's entry point (DllMain, which the runtime calls
//      after its constructors); on Linux from the start-up object below,
//      which the linker takes from this static library after the module's
//      own objects. It constructs the module state (so its destruction is
//      registered after every static object's), hands it the enrolled
//      application object and resource tables, and calls InitInstance in
//      the module's own state.
//   3. At unload ExitInstance runs first (DllMain on Windows; the module
//      state's owner below on Linux), then the registered destructions in
//      reverse: the module state, then the static objects of step 1.
// A program (not a DLL) on Windows has no such entry point: its start-up
// runs at the first use of its module state. Should any module's start-up
// come before its application object exists, the platform starts it at the
// first switch to its state instead (AFX_MAINTAIN_STATE2).
#include <cassert>

#include "platform/mfc/Internal.h"
#include "platform/mfc/ModuleStartup.h"
#include "platform/mfc/ResourceTable.h"

#if defined(_WIN32)
// The linker's symbol at the start of this module's image: its HINSTANCE.
extern "C" char __ImageBase;
#endif

namespace {

// What enrolled before the start-up; zero-initialised, never constructed.
struct Enrolment {
    CWinApp* app;
    const geo2d::mfc::ResourceTable* tables[16];
    std::size_t tableCount;
    bool started;
};
Enrolment g_enrolment;

// The module state and what it must do before it goes.
struct ThisModule {
    AFX_MODULE_STATE state{TRUE};

    ThisModule() {
#if defined(_WIN32)
        geo2d::mfc::UseModuleInstance(&state, reinterpret_cast<HINSTANCE>(&__ImageBase));
#endif
        for (std::size_t i = 0; i < g_enrolment.tableCount; ++i)
            geo2d::mfc::AddModuleResources(state.m_hCurrentResourceHandle, g_enrolment.tables[i]);
        if (g_enrolment.app) geo2d::mfc::BindApplication(&state, g_enrolment.app);
    }
    ~ThisModule() { geo2d::mfc::RunModuleShutdown(&state); }
    ThisModule(const ThisModule&) = delete;
    ThisModule& operator=(const ThisModule&) = delete;
};

ThisModule& Module() {
    g_enrolment.started = true;
    static ThisModule module;
    return module;
}

#if !defined(_WIN32)
struct ModuleStartupObject {
    ModuleStartupObject() { geo2d::mfc::StartThisModule(); }
    ModuleStartupObject(const ModuleStartupObject&) = delete;
    ModuleStartupObject& operator=(const ModuleStartupObject&) = delete;
} g_moduleStartup;
#endif

}  // namespace

void geo2d::mfc::StartThisModule() {
    AFX_MODULE_STATE* state = &Module().state;
    RunModuleStartup(state);
}

void geo2d::mfc::StopThisModule() {
    if (g_enrolment.started) RunModuleShutdown(&Module().state);
}

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    AFX_MODULE_STATE* state = &Module().state;
    if (!state->m_bStartupDone) geo2d::mfc::RunModuleStartup(state);
    return state;
}

void geo2d::mfc::EnrolApplication(CWinApp* app) {
    if (g_enrolment.started) {
        BindApplication(&Module().state, app);
        return;
    }
    g_enrolment.app = app;
    app->m_ppEnrolment = &g_enrolment.app;
}

void geo2d::mfc::RegisterModuleResources(const ResourceTable* table) {
    if (g_enrolment.started) {
        AddModuleResources(Module().state.m_hCurrentResourceHandle, table);
        return;
    }
    const std::size_t capacity = sizeof g_enrolment.tables / sizeof g_enrolment.tables[0];
    assert(g_enrolment.tableCount < capacity && "a module has more resource scripts than its start-up holds");
    if (table && g_enrolment.tableCount < capacity) g_enrolment.tables[g_enrolment.tableCount++] = table;
}
