// The modules tried at start (see CoreModules.h).
#include "CoreModules.h"

#include "SystemLibrary.h"
#include "WorkspaceHost.h"
#include "plugin/Geo2DModule.h"

namespace geo2d::desktop {
namespace {

std::vector<ModuleTypeFacts> TypesOf(const host::ModuleRegistry& registry, const std::string& module) {
    std::vector<ModuleTypeFacts> types;
    for (const host::RegisteredType& type : registry.Types())
        if (type.module == module) types.push_back({type.layer, type.name, type.guid});
    return types;
}

std::string FolderOf(const std::string& path) {
    const std::string file = host::system::FileNameOf(path);
    std::string folder = path.substr(0, path.size() - file.size());
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// The library's own types are those no loaded module registered: the
// root's, named after the library's file.
LoadedModuleFacts LibraryOf(const host::ModuleRegistry& registry) {
    LoadedModuleFacts library;
    library.library = true;
    library.apiVersion = GEO2D_LAYER_TREE_API_VERSION;
    for (const host::RegisteredType& type : registry.Types()) {
        bool fromModule = false;
        for (const auto& module : registry.Modules()) fromModule = fromModule || module->file == type.module;
        if (fromModule) continue;
        library.file = type.module;
        library.types.push_back({type.layer, type.name, type.guid});
    }
    return library;
}

void ReadLoaded(const host::ModuleRegistry& registry, ModuleReport& report, std::vector<std::string>* accepted) {
    report.loaded.push_back(LibraryOf(registry));
    for (const auto& module : registry.Modules()) {
        report.loaded.push_back({module->file, FolderOf(module->path), module->version, false,
                                 TypesOf(registry, module->file)});
        accepted->push_back(module->path);
    }
}

}  // namespace

ModuleReport TryModules(const std::vector<std::string>& modules, const host::SystemText& systemText,
                        std::vector<std::string>* accepted) {
    ModuleReport report;
    accepted->clear();
    host::HostOptions options;
    options.inMemory = true;
    options.modules = modules;
    options.systemText = systemText;
    options.goOnPastRefusedModules = true;
    host::WorkspaceHost host;
    std::string error;
    if (!host.Open(options, &error)) {
        // The workspaces opened later meet the same fault and say it.
        report.problems.push_back(error);
        *accepted = modules;
        return report;
    }
    ReadLoaded(host.Modules(), report, accepted);
    for (const host::RefusedModule& refused : host.RefusedModules()) report.refused.push_back({refused.name, refused.reason});
    for (std::string& failure : host.Close()) report.problems.push_back(std::move(failure));
    return report;
}

}  // namespace geo2d::desktop
