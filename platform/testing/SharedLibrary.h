// A module loaded at run time, for tests: dlopen/dlsym/dlclose on Linux,
// LoadLibrary/GetProcAddress/FreeLibrary on Windows. The two loaders differ
// in what a symbol is (Windows finds only what the module exports; Linux
// every default-visible symbol) and in when an unloaded module really goes
// (both unload on the last close here, since nothing else holds ours).
#pragma once

#include <string>

namespace geo2d::test_system {

class SharedLibrary {
public:
    // Loads the module at path (binding every symbol now); Loaded() tells.
    explicit SharedLibrary(const std::string& path);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    // Unloads it, unless Unload() did already.
    ~SharedLibrary();

    bool Loaded() const { return m_handle != nullptr; }
    // The address of an exported symbol by its (mangled) name; null when
    // the module does not export it.
    void* Symbol(const char* name) const;
    // Drops this load; true when the loader accepted it.
    bool Unload();
    // The loader's reason for the last failure, for test messages.
    const std::string& Error() const { return m_error; }

    // True while the process holds the module at path, loaded by anyone.
    static bool IsLoaded(const std::string& path);

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace geo2d::test_system
