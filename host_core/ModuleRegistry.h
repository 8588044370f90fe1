// ModuleRegistry: the host's loading of modules of layer and element types
// and its register of every type they bring.
//
// Loading a module, in order: find the file (a path as given, or a bare name
// in the current folder and then in the search folders), refuse a file
// loaded already, read its headers and refuse a file the system's loader
// cannot map safely (ModuleFileCheck.h), load it, compare its
// geo2d_module_api_version() with the host's GEO2D_LAYER_TREE_API_VERSION
// before any other entry runs, then call geo2d_module_attach with a
// registrar that stages the module's factories and checks each one (GUID
// form, the layer root's GUID, a GUID taken already, the family). Only when
// every type passed and attach answered >= 0 are the factories registered
// with ContainerCreator and ElementCreator, all at once; otherwise nothing of
// the module is registered, geo2d_module_detach runs and the module is
// unloaded. An exception out of attach or detach is caught here and named.
//
// Ownership: the registry borrows the two registries (which must outlive
// it) and the modules' factories (owned by their modules until detach). It
// owns the loaded modules' handles; modules stay loaded until the registry
// goes, since their code may be on the stack of a destructor until then.
// Every call comes on the host's one thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HostText.h"
#include "vesk/Framework.h"

namespace geo2d::host {

struct LoadedModule {
    // The file name, as messages name the module, and the absolute path it
    // was loaded from, both UTF-8.
    std::string file;
    std::string path;
    int version = 0;   // its GEO2D_LAYER_TREE_API_VERSION
    void* handle = nullptr;
    std::vector<std::string> guids;  // the types it registered
};

struct RegisteredType {
    bool layer = true;
    std::string family;       // CP936
    std::string guid;
    std::string name;         // typeName, CP936
    std::string description;  // typeDescription, CP936
    std::string module;       // the module's file name, or the library's (UTF-8)
};

class ModuleRegistry {
public:
    // systemText writes paths and the loader's messages into CP936 messages.
    ModuleRegistry(VESK::ContainerCreator& containers, VESK::ElementCreator& elements, SystemText systemText = {});
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;
    // Detaches every module, the last loaded first.
    ~ModuleRegistry();

    // Registers a layer type of the library itself (the root's), named as
    // coming from `module`.
    void AddLibraryType(VESK::ContainerFactory* factory, const std::string& module);

    // The folders a bare module name is looked for in after the current
    // folder, in order (UTF-8); none unless set (ModuleFolders.h).
    void SetSearchFolders(std::vector<std::string> folders) { m_folders = std::move(folders); }

    // Loads the module named by `name` (a UTF-8 path, or a bare name).
    // False with a one-line message (CP936) naming the module, and the GUID where one is at fault, when it
    // is refused (naming its file and what is wrong with it when its headers are refused); nothing of it is
    // registered then.
    bool Load(const std::string& name, std::string* error);

    // Detaches and forgets every module, the last loaded first. Exceptions
    // out of detach are caught; their descriptions are returned (CP936).
    std::vector<std::string> DetachAll();

    const std::vector<std::unique_ptr<LoadedModule>>& Modules() const { return m_modules; }
    // Every registered type, layers first, each kind in the order they came.
    const std::vector<RegisteredType>& Types() const { return m_types; }
    // The module that registered the type; empty when none did.
    std::string ModuleOfType(const std::string& guid) const;

private:
    bool Attach(LoadedModule& module, std::string* error);
    bool CheckVersion(LoadedModule& module, std::string* error);
    bool LoadedAlready(const LoadedModule& module, std::string* error) const;
    bool FileSound(const LoadedModule& module, std::string* error) const;
    void Commit(LoadedModule& module, const std::vector<RegisteredType>& types,
                const std::vector<VESK::ContainerFactory*>& layers, const std::vector<VESK::ElementFactory*>& elements);
    std::string Detach(LoadedModule& module);
    std::string Sys(const std::string& text) const { return InMessage(m_systemText, text); }

    VESK::ContainerCreator& m_containers;
    VESK::ElementCreator& m_elements;
    std::vector<std::unique_ptr<LoadedModule>> m_modules;
    std::vector<RegisteredType> m_types;
    SystemText m_systemText;
    std::vector<std::string> m_folders;
};

// Where `name` is looked for: a name with a folder separator is a path as
// given (relative to the current folder or absolute); a bare name is a file
// of the current folder, or else lib<name>.so (lib<name>.dll on Windows)
// there, and then the same in each of `folders` in turn. Empty when there
// is no such file; *tried (in UTF-8) then says where it was looked for.
std::string FindModuleFile(const std::string& name, std::string* tried, const std::vector<std::string>& folders = {});

// Whether the text is a GUID in registry form: "{" 8-4-4-4-12 hexadecimal
// digits "}", letters of either case.
bool IsRegistryGuid(const std::string& text);

}  // namespace geo2d::host
