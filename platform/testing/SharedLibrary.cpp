// The run-time loader behind SharedLibrary, one branch per platform.
#include "platform/testing/SharedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace geo2d::test_system {

#if defined(_WIN32)

namespace {

std::string LastError() { return "Windows error " + std::to_string(GetLastError()); }

HMODULE Module(void* handle) { return static_cast<HMODULE>(handle); }

}  // namespace

SharedLibrary::SharedLibrary(const std::string& path) : m_handle(LoadLibraryA(path.c_str())) {
    if (!m_handle) m_error = "LoadLibrary(" + path + "): " + LastError();
}

void* SharedLibrary::Symbol(const char* name) const {
    return m_handle ? reinterpret_cast<void*>(GetProcAddress(Module(m_handle), name)) : nullptr;
}

bool SharedLibrary::Unload() {
    if (!m_handle) return false;
    bool freed = FreeLibrary(Module(m_handle)) != 0;
    if (!freed) m_error = "FreeLibrary: " + LastError();
    // Cleared even when FreeLibrary fails, so a second Unload() returns false and the destructor
    // does not try again.
    m_handle = nullptr;
    return freed;
}

// GetModuleHandleA takes no reference, so none has to be given back.
bool SharedLibrary::IsLoaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

#else

// RTLD_NOW makes an unresolved function fail the load here, not at its first call; RTLD_LOCAL
// keeps the module's symbols from resolving references in modules loaded later.
SharedLibrary::SharedLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!m_handle) m_error = dlerror();
}

void* SharedLibrary::Symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

bool SharedLibrary::Unload() {
    if (!m_handle) return false;
    bool closed = dlclose(m_handle) == 0;
    if (!closed) m_error = dlerror();
    m_handle = nullptr;
    return closed;
}

bool SharedLibrary::IsLoaded(const std::string& path) {
    // RTLD_NOLOAD yields a handle only for a module already resident, so asking never loads it.
    void* again = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!again) return false;
    // The successful dlopen counted one more reference; kept, it would hold the module in memory
    // after its owner's Unload().
    dlclose(again);
    return true;
}

#endif

SharedLibrary::~SharedLibrary() {
    if (m_handle) Unload();
}

}  // namespace geo2d::test_system
