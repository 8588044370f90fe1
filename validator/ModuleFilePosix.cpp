// A module's file through dlopen (Linux); see ModuleFile.h.
#include <dlfcn.h>

#include "ModuleFile.h"

namespace geo2d::validate {
namespace {

std::string LoaderError() {
    // dlerror clears its message as it returns it and gives null when none is pending; a
    // std::string must not be built from null.
    const char* error = dlerror();
    return error ? error : "";
}

}  // namespace

void* OpenModule(const std::string& path, std::string* why) {
    // RTLD_NOW resolves every function here, so a missing one fails the load with a reason instead
    // of ending the process at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) *why = LoaderError();
    return handle;
}

void* ModuleEntry(void* library, const char* name) { return dlsym(library, name); }

bool CloseModule(void* library, std::string* why) {
    if (dlclose(library) == 0) return true;
    *why = LoaderError();
    return false;
}

}  // namespace geo2d::validate
