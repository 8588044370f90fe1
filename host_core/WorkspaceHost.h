// WorkspaceHost: the stand-in host process behind every host a person uses
// (the terminal shell, the desktop host). It owns, in the
// order they are made:
//   1. the registries (ContainerCreator, ElementCreator) and the workspace,
//      with the container manager "二维图层管理器" and a default element
//      manager;
//   2. the module register (ModuleRegistry), with the library's root
//      factory registered under GUID_LAYER_ROOT with a child filter of
//      support type 2, and the modules loaded beside it (before the store,
//      so that a refused module leaves no new workspace file behind);
//   3. the workspace store "_PxWorkSpace", mounted from an SQLite file (or in
//      memory);
//   4. one root, bound to its node, with the tree rebuilt below it;
//   5. the tree observers: the node binder, then the short-id index and the
//      recorder of what the host keeps in each node (and, on the root's
//      node, of the module each type came from: TypeModules.h).
// They go from the tree down: the tree, the modules, then the store.
// The tree's objects belong to the host framework (the root to the root
// factory); WorkspaceHost only borrows them. Its texts are CP936 (HostText.h).
//
// Commands run between BeginCommand and EndCommand: one store batch, so that
// a command is one transaction, committed before its output is shown. When
// an exception ends a command, AbandonCommand drops the batch and
// ReloadTree builds the tree again from the store.
//
// States: made, open (Open answered true), closed (Close, or Open answered
// false). Between commands a front end reads the tree (TreeFacts.h) and the
// menus (MenuCommands.h) and runs commands through a CommandRunner, which
// uses the batch calls below.
//
// Every call comes on the host's one thread (its user-interface thread).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostText.h"
#include "ModuleRegistry.h"
#include "ObjectIndex.h"
#include "TypeModules.h"
#include "WorkspaceRecord.h"
#include "vesk/Framework.h"

class NodeBinder;

namespace geo2d::host {

struct HostOptions {
    // The SQLite workspace file (a UTF-8 path); ignored when inMemory.
    std::string workspacePath = "workspace.geo2d";
    bool inMemory = false;
    // Modules loaded beside the library, each a path or a bare name (see
    // FindModuleFile), registering its types through geo2d_module_attach.
    std::vector<std::string> modules;
    // The folders a bare module name is looked for in after the current
    // folder, in order (ModuleFolders.h).
    std::vector<std::string> moduleFolders;
    // False (the shell): a refused module fails Open. True (the desktop): a
    // refused module is left out, its refusal kept in RefusedModules(), and
    // Open goes on with the modules that loaded.
    bool goOnPastRefusedModules = false;
    // Told how far reopening has come (may be empty): objects read and built
    // of all there are.
    std::function<void(size_t read, size_t built, size_t total)> progress;
    // Writes paths and the system's messages into the host's CP936 texts
    // (HostText.h); empty takes them as they are.
    SystemText systemText;
};

// Objects the workspace keeps but does not show, of one type: each object
// whose type no loaded module provides, counted with everything below it.
struct UnshownType {
    std::string guid;
    // module: the file name of the module that provided the type when its
    // objects were made (UTF-8), empty when the workspace does not know it.
    std::string module;
    size_t objects = 0;
};

// A module Open left out (goOnPastRefusedModules): the name it was given
// (UTF-8, as in HostOptions::modules) and the refusal (CP936), which names
// the module and what is wrong.
struct RefusedModule {
    std::string name;
    std::string reason;
};

class WorkspaceHost {
public:
    WorkspaceHost();
    WorkspaceHost(const WorkspaceHost&) = delete;
    WorkspaceHost& operator=(const WorkspaceHost&) = delete;
    ~WorkspaceHost();

    // Brings the host up; once, on a host not opened yet. False with a
    // message (CP936) when it cannot (a module refused, unless the options go
    // on past it; a damaged workspace; an exception out of the library or a
    // module while the tree was rebuilt): the workspace file is then left as
    // it was found.
    bool Open(const HostOptions& options, std::string* error);
    // After Open failed: whether it refused a damaged workspace (rows that
    // do not form a tree, host records that are not sound), for a front end
    // that offers checking and recovering it.
    bool RefusedAsDamaged() const { return m_bRefusedAsDamaged; }
    // Gives the tree back, detaches the modules and unmounts the store; the
    // destructor does it too. Returns what went wrong on the way (a module's
    // detach that threw), CP936, since nobody else is left to tell. Calling
    // it again does nothing.
    std::vector<std::string> Close();
    // Warnings of the start (types no module provides), CP936.
    const std::vector<std::string>& StartWarnings() const { return m_startWarnings; }
    // How many of the objects kept but not shown (types no module provides)
    // have left the store since the last call, everything below them
    // counted: a deletion above them takes them along.
    size_t TakeRemovedHidden();
    // Every object not shown, by type, in the order the types were met in
    // the tree; empty when everything is shown. Open only.
    std::vector<UnshownType> UnshownTypes() const;
    // What deleting object (with everything below it) also removes of the
    // objects not shown, by type; empty for a null object, one without a
    // node, or one with none below it. Open only.
    std::vector<UnshownType> UnshownBelow(VESK::PluginBase* object) const;

    // The layer root while open (null otherwise), owned by its factory; a
    // failed command's ReloadTree replaces it, so it is asked for again
    // after every command.
    VESK::Container* Root() const { return m_pRoot; }
    // The loaded modules and registered types; open only. Owned by the host.
    const ModuleRegistry& Modules() const { return *m_registry; }
    // The modules Open left out, in the order they were given; owned by the host.
    const std::vector<RefusedModule>& RefusedModules() const { return m_refusedModules; }
    // The short ids and OBJECT words of the tree, owned by the host.
    ObjectIndex& Index() { return m_index; }
    // The recorder of the host's values in each node, owned by the host.
    WorkspaceRecorder& Recorder() { return m_recorder; }
    // "the workspace FILE" or "an in-memory workspace ...", CP936.
    const std::string& WorkspaceDescription() const { return m_strWorkspace; }
    // What Open was given.
    const HostOptions& Options() const { return m_options; }

    // One batch of the workspace store around a command; open only. Batches
    // nest: each BeginCommand is ended by one EndCommand or AbandonCommand.
    void BeginCommand();
    // Whether a command's batch is open.
    bool InCommand() const { return m_nBatchDepth > 0; }
    // Commits the batch. False with a message (CP936) when the store could not.
    bool EndCommand(std::string* error);
    // Drops the batch where the store can (an SQLite workspace); false where
    // it cannot (in memory), when the changes stay.
    bool AbandonCommand();
    // Many reads of the store together, between commands (a window reading
    // the facts of thousands of objects): one transaction of the store for
    // all of them rather than one each. Each BeginReads is ended by one
    // EndReads; they nest; no command runs in between. Open only.
    void BeginReads();
    void EndReads();
    // Builds the tree again from the store, after a command failed with an
    // exception and left the objects in any state: the old tree is given
    // back to its factories and the root is rebuilt from its node. False
    // with a message (CP936) when that fails too.
    bool ReloadTree(std::string* error);
    // Host's thread, open: blocks until what the last opening read has been
    // given back (which goes on, on a thread of its own, after Open has
    // returned), so that the heap holds the workspace alone.
    void SettleMemory() { JoinReleaser(); }

private:
    bool MountStore(const HostOptions& options, std::string* error);
    bool LoadModules(const HostOptions& options, std::string* error);
    bool CreateRoot(std::string* error);
    bool BuildRoot(std::string* error);
    bool MakeRoot();
    void ReleaseRoot();
    void ResetRoot();
    bool BindRoot(std::string* error);
    bool BindFreshRoot();
    void BindKeptRoot(const WorkspaceLoader& loader, WorkspaceLoader::Building& building);
    void ReleaseLater(std::vector<std::shared_ptr<void>> pieces);
    void JoinReleaser();

    std::unique_ptr<VESK::ContainerCreator> m_containerCreator;
    std::unique_ptr<VESK::ElementCreator> m_elementCreator;
    std::unique_ptr<VESK::Workspace> m_workspace;
    VESK::ContainerManager* m_pLayerManager = nullptr;
    VESK::ElementManager* m_pElementManager = nullptr;
    bool m_bStoreMounted = false;
    std::string m_strWorkspace;
    std::unique_ptr<VESK::ContainerFactory> m_rootFactory;
    std::unique_ptr<VESK::ContainerSupportFilter> m_rootChildFilter;
    std::unique_ptr<ModuleRegistry> m_registry;
    VESK::Container* m_pRoot = nullptr;
    std::unique_ptr<NodeBinder> m_binder;
    ObjectIndex m_index;
    // Before the recorder, which borrows it.
    TypeModules m_typeModules;
    WorkspaceRecorder m_recorder{m_index};
    std::vector<std::string> m_startWarnings;
    std::vector<RefusedModule> m_refusedModules;
    std::vector<HiddenObject> m_hidden;
    // What Open was given: reopening after a failed command reads the same.
    HostOptions m_options;
    int m_nBatchDepth = 0;
    int m_nReadDepth = 0;  // BeginReads not ended yet
    bool m_bRefusedAsDamaged = false;
    // Gives back what the last reopening read (ReleaseLater).
    std::thread m_releaser;
};

}  // namespace geo2d::host
