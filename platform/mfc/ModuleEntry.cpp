// The DLL entry point of a module on Windows (per-module piece): the loader
// calls it after the runtime has constructed the module's static objects,
// and at unload before it destroys them, so it is where the module's
// library start-up and shut-down run. A module of ours defines no DllMain of
// its own (its start-up belongs in InitInstance): the linker would take that
// one instead, and the module would start only at the first use of its state.
#if defined(_WIN32)
#include <windows.h>

#include "platform/mfc/ModuleStartup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) geo2d::mfc::StartThisModule();
    if (reason == DLL_PROCESS_DETACH) geo2d::mfc::StopThisModule();
    return TRUE;
}
#endif
