// A module's file through the host core's loader and FreeLibrary (Windows);
// see ModuleFile.h.
#include <windows.h>

#include "ModuleFile.h"
#include "SystemLibrary.h"

namespace geo2d::validate {

void* OpenModule(const std::string& path, std::string* why) { return geo2d::host::system::Load(path, why); }

void* ModuleEntry(void* library, const char* name) { return geo2d::host::system::EntryOf(library, name); }

bool CloseModule(void* library, std::string* why) {
    if (FreeLibrary(static_cast<HMODULE>(library))) return true;
    *why = "FreeLibrary failed (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
}

}  // namespace geo2d::validate
