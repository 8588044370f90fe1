// The library start-up and shut-down of the module this is linked into
// (per-module piece, geo2d::mfc_module); see ModuleState.cpp for the order.
// Declared apart from the framework's headers so that the DLL entry point
// can include the real <windows.h> beside it.
#pragma once

#if defined(_WIN32)
#define GEO2D_MODULE_LOCAL
#else
#define GEO2D_MODULE_LOCAL __attribute__((visibility("hidden")))
#endif

namespace geo2d::mfc {

// Constructs the module state, hands it what enrolled, calls InitInstance.
// Once; called by the loader's thread once the module's static objects exist.
GEO2D_MODULE_LOCAL void StartThisModule();
// Calls ExitInstance if InitInstance ran; before the static objects go.
GEO2D_MODULE_LOCAL void StopThisModule();

}  // namespace geo2d::mfc
