// Module states, the current one, the module-state switch, the application
// object, and the registry of each module instance's resource tables.
//
// The process has its own state (the host application's), current when no
// switch is in force; it holds no resources, so a dialog run without
// switching to its module's state finds no template. The platform's
// registries are never destroyed, because module states of modules unloaded
// late at process exit still unregister from them.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/mfc/Internal.h"
#include "platform/mfc/ResourceTable.h"

namespace geo2d::mfc {
namespace {

struct ModuleRegistry {
    std::uintptr_t lastInstance = 0;
    std::unordered_map<HINSTANCE, std::vector<const ResourceTable*>> resources;
};

ModuleRegistry& Registry() {
    static ModuleRegistry* registry = new ModuleRegistry();
    return *registry;
}

AFX_MODULE_STATE* g_current = nullptr;

AFX_MODULE_STATE& ProcessState() {
    static AFX_MODULE_STATE* state = new AFX_MODULE_STATE(FALSE);
    return *state;
}

}  // namespace

HINSTANCE AllocateModuleInstance() {
    ModuleRegistry& registry = Registry();
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(++registry.lastInstance << 4);
    registry.resources[instance];
    return instance;
}

void ReleaseModuleInstance(HINSTANCE instance) { Registry().resources.erase(instance); }

void UseModuleInstance(AFX_MODULE_STATE* state, HINSTANCE instance) {
    if (!state || !instance) return;
    ReleaseModuleInstance(state->m_hCurrentInstanceHandle);
    Registry().resources[instance];
    state->m_hCurrentInstanceHandle = instance;
    state->m_hCurrentResourceHandle = instance;
}

void ForgetModuleState(AFX_MODULE_STATE* state) {
    if (g_current == state) g_current = nullptr;
}

void AddModuleResources(HINSTANCE module, const ResourceTable* table) {
    auto it = Registry().resources.find(module);
    if (it == Registry().resources.end() || !table) return;
    it->second.push_back(table);
}

const DialogResource* FindDialogResource(HINSTANCE module, UINT id) {
    auto it = Registry().resources.find(module);
    if (it == Registry().resources.end()) return nullptr;
    for (const ResourceTable* table : it->second)
        for (std::size_t i = 0; i < table->dialogCount; ++i)
            if (table->dialogs[i].id == id) return &table->dialogs[i];
    return nullptr;
}

const ResourceTable* ModuleResourceTable(HINSTANCE module, std::size_t index) {
    auto it = Registry().resources.find(module);
    if (it == Registry().resources.end() || index >= it->second.size()) return nullptr;
    return it->second[index];
}

// InitInstance runs with the module's own state current, as the module's
// code expects of every entry. Its result is kept in m_bInitialized only:
// a module here cannot refuse to load.
void RunModuleStartup(AFX_MODULE_STATE* state) {
    if (!state || state->m_bStartupDone) return;
    state->m_bStartupDone = TRUE;
    if (!state->m_pCurrentWinApp) return;
    state->m_bInitialized = TRUE;  // before the switch, which would otherwise start it too
    AFX_MAINTAIN_STATE2 guard(state);
    state->m_pCurrentWinApp->InitInstance();
}

void BindApplication(AFX_MODULE_STATE* state, CWinApp* app) {
    if (!state || !app) return;
    state->m_pCurrentWinApp = app;
    state->m_lpszCurrentAppName = app->m_pszAppName;
    app->m_pModuleState = state;
    app->m_ppEnrolment = nullptr;
}

void RunModuleShutdown(AFX_MODULE_STATE* state) {
    if (!state || !state->m_bInitialized || !state->m_pCurrentWinApp) return;
    AFX_MAINTAIN_STATE2 guard(state);
    state->m_bInitialized = FALSE;
    state->m_pCurrentWinApp->ExitInstance();
}

}  // namespace geo2d::mfc

AFX_MODULE_STATE::AFX_MODULE_STATE(BOOL bDLL)
    : m_pCurrentWinApp(nullptr),
      m_lpszCurrentAppName(nullptr),
      m_hCurrentInstanceHandle(geo2d::mfc::AllocateModuleInstance()),
      m_hCurrentResourceHandle(m_hCurrentInstanceHandle),
      m_bDLL(bDLL),
      m_bStartupDone(FALSE),
      m_bInitialized(FALSE) {}

AFX_MODULE_STATE::~AFX_MODULE_STATE() {
    geo2d::mfc::ForgetModuleState(this);
    geo2d::mfc::ReleaseModuleInstance(m_hCurrentInstanceHandle);
}

AFX_MODULE_STATE* AfxGetModuleState() { return geo2d::mfc::g_current ? geo2d::mfc::g_current : &geo2d::mfc::ProcessState(); }

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* pNewState) {
    AFX_MODULE_STATE* previous = AfxGetModuleState();
    geo2d::mfc::g_current = pNewState == &geo2d::mfc::ProcessState() ? nullptr : pNewState;
    return previous;
}

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

LPCTSTR AfxGetAppName() { return AfxGetModuleState()->m_lpszCurrentAppName; }

// A module whose start-up ran before its application object existed gets
// InitInstance at its first switch to its own state instead.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState)
    : m_pPrevModuleState(AfxSetModuleState(pModuleState)) {
    if (pModuleState && pModuleState->m_bStartupDone && !pModuleState->m_bInitialized &&
        pModuleState->m_pCurrentWinApp) {
        pModuleState->m_bInitialized = TRUE;
        pModuleState->m_pCurrentWinApp->InitInstance();
    }
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { AfxSetModuleState(m_pPrevModuleState); }

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState)
    : m_pszAppName(lpszAppName), m_pModuleState(nullptr), m_ppEnrolment(nullptr) {
    geo2d::mfc::BindApplication(pModuleState, this);
}

CWinApp::~CWinApp() {
    if (m_ppEnrolment && *m_ppEnrolment == this) *m_ppEnrolment = nullptr;
    if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->m_lpszCurrentAppName = nullptr;
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }
