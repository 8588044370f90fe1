// The validator's own hold on a module's file, below the host: loading and
// unloading it bare and looking up its entries, with the system's words
// when that fails. One file per platform (dlopen on Linux, the host core's
// LoadLibraryExW and FreeLibrary on Windows). Paths and reasons are UTF-8.
#pragma once

#include <string>

namespace geo2d::validate {

// The loaded library, owned by the caller until CloseModule; null with the
// loader's reason in *why.
void* OpenModule(const std::string& path, std::string* why);
// An exported symbol of a loaded library; null when there is none.
void* ModuleEntry(void* library, const char* name);
// Gives up one load; false with the system's reason in *why.
bool CloseModule(void* library, std::string* why);

}  // namespace geo2d::validate
