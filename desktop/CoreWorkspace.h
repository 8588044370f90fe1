// The desktop host's workspace on the host core: the core's WorkspaceHost
// (store, modules, tree), its undo history and its command runner, seen by
// the windows through DesktopWorkspace. The core's texts are CP936 already
// and pass through unchanged.
//
// Compiled against the framework's headers only (never <windows.h>): see
// DesktopWorkspace.h. Every call comes on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

struct CoreWorkspaceOptions {
    // The SQLite workspace file, UTF-8; empty: an in-memory workspace.
    std::string path;
    // Modules loaded beside the library (paths, UTF-8).
    std::vector<std::string> modules;
    // Started with --no-modules (modules is then empty): the opener's report
    // says that no folder was searched.
    bool noModules = false;
    // UTF-8 texts of the system (paths, a loader's reason) as CP936.
    std::function<std::string(const std::string&)> systemText;
};

// Opens the workspace; one at a time per process (the framework's workspace
// is a singleton). Null with the reason (CP936) in *error when it cannot;
// the file is then left as it was found.
std::unique_ptr<DesktopWorkspace> OpenCoreWorkspace(const CoreWorkspaceOptions& options, std::string* error);

// Opens every workspace with the same modules and system texts: the
// program's opener and its tests'. Made while no workspace is open: it
// tries the modules once (TryModules), keeps the report, and opens every
// workspace with the modules that loaded.
class CoreWorkspaceOpener final : public WorkspaceOpener {
public:
    explicit CoreWorkspaceOpener(CoreWorkspaceOptions options);
    CoreWorkspaceOpener(const CoreWorkspaceOpener&) = delete;
    CoreWorkspaceOpener& operator=(const CoreWorkspaceOpener&) = delete;
    std::unique_ptr<DesktopWorkspace> Open(const std::string& path, std::string* error) override;
    const ModuleReport* Modules() const override { return &m_report; }

private:
    CoreWorkspaceOptions m_options;
    ModuleReport m_report;
};

// An opener with the one module given (a path, UTF-8) beside the library.
inline CoreWorkspaceOpener OpenerWithModule(const std::string& module) {
    CoreWorkspaceOptions options;
    options.modules = {module};
    return CoreWorkspaceOpener(std::move(options));
}

}  // namespace geo2d::desktop
