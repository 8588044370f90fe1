// The stand-in host process behind every host; see WorkspaceHost.h.
#include "WorkspaceHost.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <utility>

#include "HostBoundary.h"
#include "NodeBinder.h"
#include "SystemLibrary.h"
#include "WorkspaceStore.h"
#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/StoreThreads.h"
#include "layers/Geo2DBaseLayer.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DLayerRootFactory.h"

namespace geo2d::host {
namespace {

const char* const kStoreName = "_PxWorkSpace";

// The refusal of a damaged workspace: how many problems and the first few.
std::string DamageReport(const std::string& workspace, const std::vector<std::string>& problems) {
    const size_t shown = std::min<size_t>(problems.size(), 5);
    std::string text = workspace + u8" is damaged and was not opened (" + std::to_string(problems.size()) +
                       (problems.size() == 1 ? u8" problem" : u8" problems") + u8"; the file is left as it was):";
    for (size_t i = 0; i < shown; ++i) text += u8"\n  " + problems[i];
    if (shown < problems.size()) text += u8"\n  ... and " + std::to_string(problems.size() - shown) + u8" more";
    return text;
}

// The file of the library that made the root factory, as the type list
// names where the root type comes from. A code address is asked for, since
// data of the library may be copied into the executable at link time: the
// first slot of the factory's table of virtual operations is the library's.
std::string LibraryFileName(const VESK::ContainerFactory* factory) {
    void* const* table = *reinterpret_cast<void* const* const*>(factory);
    const std::string file = system::FileOfCode(table[0]);
    return file.empty() ? std::string(u8"the layer tree library") : file;
}

}  // namespace

WorkspaceHost::WorkspaceHost() = default;

WorkspaceHost::~WorkspaceHost() { Close(); }

bool WorkspaceHost::Open(const HostOptions& options, std::string* error) {
    m_containerCreator = std::make_unique<VESK::ContainerCreator>();
    m_elementCreator = std::make_unique<VESK::ElementCreator>();
    m_workspace = std::make_unique<VESK::Workspace>();
    m_pLayerManager = m_workspace->createContainerManager(NAME_2D_LAYER_MANAGER);
    m_pElementManager = m_workspace->createDefaultElementManager();
    m_options = options;
    return LoadModules(options, error) && MountStore(options, error) && CreateRoot(error);
}

bool WorkspaceHost::MountStore(const HostOptions& options, std::string* error) {
    std::string why;
    if (options.inMemory) {
        m_bStoreMounted = MountWorkspaceInMemory(kStoreName, &why);
        m_strWorkspace = u8"an in-memory workspace (nothing is kept after quit)";
    } else {
        m_bStoreMounted = MountWorkspaceFile(kStoreName, options.workspacePath, &why);
        m_strWorkspace = u8"the workspace " + InMessage(options.systemText, options.workspacePath);
        why = InMessage(options.systemText, why);
    }
    if (!m_bStoreMounted) *error = why;
    return m_bStoreMounted;
}

// The library's root factory is made through its exported constructor and
// registered by the host, as the library expects; further modules register
// their own types when attached.
bool WorkspaceHost::LoadModules(const HostOptions& options, std::string* error) {
    m_registry = std::make_unique<ModuleRegistry>(*m_containerCreator, *m_elementCreator, options.systemText);
    m_rootFactory = std::make_unique<VESK::CGeo2DLayerRootFactory>(std::string("二维图层"), GUID_LAYER_ROOT);
    m_rootChildFilter = std::make_unique<VESK::ContainerSupportFilter>(2);
    m_rootFactory->setContainerChildSupportFilter(m_rootChildFilter.get());
    m_registry->AddLibraryType(m_rootFactory.get(), LibraryFileName(m_rootFactory.get()));
    m_registry->SetSearchFolders(options.moduleFolders);
    for (const std::string& name : options.modules) {
        std::string refusal;
        if (m_registry->Load(name, &refusal)) continue;
        if (!options.goOnPastRefusedModules) {
            *error = refusal;
            return false;
        }
        m_refusedModules.push_back({name, refusal});
    }
    return true;
}

// The host's boundary at start: an exception out of the library's factory or
// out of a module while the tree is rebuilt is reported, and the workspace
// is left as it is in the file.
bool WorkspaceHost::CreateRoot(std::string* error) {
    try {
        return BuildRoot(error);
    } catch (...) {
        *error = u8"opening the workspace failed: " + DescribeCurrentException() +
                 u8" came out of the library or a module while the layer tree was built; the file is left as it was";
        AbandonCommand();
        ReleaseRoot();
        return false;
    }
}

bool WorkspaceHost::BuildRoot(std::string* error) {
    if (!MakeRoot()) {
        *error = u8"the library made no layer root";
        return false;
    }
    BeginCommand();
    if (!BindRoot(error)) {
        AbandonCommand();
        return false;
    }
    if (!EndCommand(error)) return false;

    // The binder first: the recorder writes into the nodes it binds.
    m_binder = std::make_unique<NodeBinder>(*m_workspace, kStoreName);
    m_workspace->addTreeObserver(&m_index);
    m_typeModules.Use(m_registry.get(), m_pRoot);
    m_recorder.RecordModules(&m_typeModules);
    m_workspace->addTreeObserver(&m_recorder);
    return true;
}

bool WorkspaceHost::MakeRoot() {
    m_pRoot = m_rootFactory->createInstance(kRootNodeName);
    if (!dynamic_cast<VESK::CGeo2DBaseLayer*>(m_pRoot)) return false;
    m_pRoot->setCreatorFactory(m_rootFactory.get());
    m_pLayerManager->addContainer(m_pRoot);
    m_index.Add(m_pRoot, 0);
    return true;
}

// What was built while the rows came is given back, and the root made again
// as it was before it was bound to its node.
void WorkspaceHost::ResetRoot() {
    ReleaseRoot();
    m_startWarnings.clear();
    m_hidden.clear();
    MakeRoot();
}

namespace {

// The tree built as the rows come (StoreRows.h): ordered and checked as they
// come, each object built once its record and every record before it in
// tree order are whole and sound, the root first on its kept node. Anything
// built is the host's to take down when a problem turns up later.
class TreeAsRowsCome : public geo2d::nodestore::RowArrival {
public:
    using BindRoot = std::function<void(const WorkspaceLoader&, WorkspaceLoader::Building&)>;

    TreeAsRowsCome(const geo2d::nodestore::StoreRows& rows, BindRoot bindRoot)
        : m_rows(rows), m_bindRoot(std::move(bindRoot)) {}

    void NodesRead() override {
        m_tree = std::make_unique<geo2d::nodestore::StoreTree>(m_rows, geo2d::nodestore::StoreTree::Values::AsTheyCome);
        m_loader = std::make_unique<WorkspaceLoader>(*m_tree, kRootNodeName);
    }
    void ValuesRead(size_t count) override {
        m_tree->PlaceValues(count);
        m_loader->TakeValues(count);
        m_loader->CheckArrived();
        Build(WorkspaceLoader::Progress());
    }
    // Every row is read: the tree and the records are checked whole.
    void Finish() {
        if (!m_tree) NodesRead();
        m_tree->PlaceValues(m_rows.values.size());
        m_loader->TakeValues(m_rows.values.size());
        m_tree->Finish();
        m_loader->Finish();
    }
    void Build(const WorkspaceLoader::Progress& progress) {
        if (m_loader->RootNode() == WorkspaceLoader::kNone || m_loader->Checked() == 0 || !m_loader->SoundSoFar())
            return;
        if (!m_bStarted) {
            m_bindRoot(*m_loader, m_building);
            m_loader->StartBuilding(m_building);
            m_bStarted = true;
        }
        m_loader->BuildChecked(m_building, progress);
    }
    // Whether the root was bound, and anything built.
    bool Started() const { return m_bStarted; }
    const WorkspaceLoader& Loader() const { return *m_loader; }
    // The loader first, then the tree it borrows: given back in that order.
    void HandOver(std::vector<std::shared_ptr<void>>& pieces) {
        pieces.push_back(std::move(m_loader));
        pieces.push_back(std::move(m_tree));
    }

private:
    const geo2d::nodestore::StoreRows& m_rows;
    BindRoot m_bindRoot;
    std::unique_ptr<geo2d::nodestore::StoreTree> m_tree;
    std::unique_ptr<WorkspaceLoader> m_loader;
    WorkspaceLoader::Building m_building;
    bool m_bStarted = false;
};

}  // namespace

// Binds the root to its node under the store's top node, from which the
// tree is rebuilt: the store is read once and checked whole, and a damaged
// workspace is refused and left exactly as it was found. Building starts
// while the rows are still read; what was built is taken down again when
// the workspace is refused.
bool WorkspaceHost::BindRoot(std::string* error) {
    const HostOptions& options = m_options;
    auto owned = std::make_shared<geo2d::nodestore::StoreRows>();
    geo2d::nodestore::StoreRows& rows = *owned;
    std::string why;
    geo2d::nodestore::RowProgress reading;
    // The top node and the root's node are no objects of the tree.
    if (options.progress)
        reading = [&options](size_t done, size_t total) {
            const size_t objects = total > 2 ? total - 2 : 0;
            options.progress(std::min(done, objects), 0, objects);
        };
    TreeAsRowsCome coming(rows, [this](const WorkspaceLoader& loader, WorkspaceLoader::Building& building) {
        BindKeptRoot(loader, building);
    });
    if (!ReadWorkspaceRowsAsTheyCome(kStoreName, rows, reading, coming, &why)) {
        if (coming.Started()) ResetRoot();
        *error = u8"cannot read " + m_strWorkspace + ": " + why;
        return false;
    }
    coming.Finish();
    const WorkspaceLoader& loader = coming.Loader();
    if (!loader.Problems().empty()) {
        if (coming.Started()) ResetRoot();
        *error = DamageReport(m_strWorkspace, loader.Problems());
        m_bRefusedAsDamaged = true;
        UnmountRefusedWorkspace(kStoreName);
        m_bStoreMounted = false;
        m_nBatchDepth = 0;
        return false;
    }
    if (loader.RootNode() == WorkspaceLoader::kNone) return BindFreshRoot();
    WorkspaceLoader::Progress building;
    if (options.progress) building = [&options](size_t built, size_t total) { options.progress(total, built, total); };
    coming.Build(building);
    std::vector<std::shared_ptr<void>> pieces;
    coming.HandOver(pieces);
    pieces.push_back(std::move(owned));
    ReleaseLater(std::move(pieces));
    return true;
}

// What reopening read is given back on a thread of its own (StoreThreads.h),
// so that the host's thread goes on at once; the rows are many small
// blocks. The pieces go in the order given. Without a thread
// to be had, they are given back here.
void WorkspaceHost::ReleaseLater(std::vector<std::shared_ptr<void>> pieces) {
    JoinReleaser();
    auto all = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(pieces));
    auto release = [all] {
        for (auto& piece : *all) piece.reset();
    };
    if (!geo2d::nodestore::StoreThreads().Start(m_releaser, release)) release();
}

void WorkspaceHost::JoinReleaser() {
    if (m_releaser.joinable()) m_releaser.join();
}

// The root on its kept node, and what building the tree below it needs.
void WorkspaceHost::BindKeptRoot(const WorkspaceLoader& loader, WorkspaceLoader::Building& building) {
    const size_t rootNode = loader.RootNode();
    CPxNode node;
    node.OpenReadNode(kStoreName, loader.Tree().Rows().nodes[rootNode].id);
    static_cast<VESK::CGeo2DBaseLayer*>(m_pRoot)->setCPxNode(node);
    const std::string* display = loader.RecordValue(rootNode, kValueDisplay);
    const std::string* visible = loader.RecordValue(rootNode, kValueVisible);
    m_pRoot->setDisplayName(display ? *display : std::string());
    m_pRoot->VESK::Container::setVisible(!visible || *visible != "0", false);
    building.root = m_pRoot;
    building.storeName = kStoreName;
    building.elements = m_pElementManager;
    building.index = &m_index;
    building.warnings = &m_startWarnings;
    building.hidden = &m_hidden;
}

// A fresh workspace: the root gets a new node and records itself in it.
bool WorkspaceHost::BindFreshRoot() {
    auto* root = static_cast<VESK::CGeo2DBaseLayer*>(m_pRoot);
    CPxNode top, node;
    if (top.OpenPath(kStoreName, "/") <= 0 || top.CreateSubNode(kRootNodeName, node) <= 0) return false;
    root->setCPxNode(node);
    m_pRoot->setDisplayName(kRootNodeName);
    node.SetAliasName(kRootNodeName);
    WorkspaceRecorder::RecordAll(m_pRoot, "root", 0);
    return true;
}

size_t WorkspaceHost::TakeRemovedHidden() {
    size_t removed = 0;
    auto gone = std::remove_if(m_hidden.begin(), m_hidden.end(), [&removed](HiddenObject& hidden) {
        if (hidden.node.IsBound()) return false;
        removed += hidden.objects;
        return true;
    });
    m_hidden.erase(gone, m_hidden.end());
    return removed;
}

void WorkspaceHost::BeginCommand() {
    if (!m_bStoreMounted) return;
    if (m_nBatchDepth == 0) m_typeModules.Forget();
    if (AcquirePlexor(kStoreName)) ++m_nBatchDepth;
}

bool WorkspaceHost::EndCommand(std::string* error) {
    if (m_nBatchDepth == 0) return true;
    --m_nBatchDepth;
    if (ReleasePlexor(kStoreName) > 0) return true;
    *error = u8"the workspace could not be saved: " + LastWorkspaceError(kStoreName);
    return false;
}

bool WorkspaceHost::AbandonCommand() {
    if (m_nBatchDepth == 0) return false;
    // An exception may have left the library between its own acquisition of
    // the store and its release: those inner acquisitions end with the
    // command they belong to.
    while (geo2d::nodestore::AcquireDepth(kStoreName) > m_nBatchDepth) ReleasePlexor(kStoreName);
    --m_nBatchDepth;
    return AbandonWorkspaceBatch(kStoreName);
}

// A read of the store outside a transaction is one of its own, which costs
// what the read itself does again; the batch here writes nothing.
void WorkspaceHost::BeginReads() {
    if (m_bStoreMounted && AcquirePlexor(kStoreName)) ++m_nReadDepth;
}

void WorkspaceHost::EndReads() {
    if (m_nReadDepth == 0) return;
    --m_nReadDepth;
    ReleasePlexor(kStoreName);
}

// The observers go first, so that giving the tree back writes nothing.
void WorkspaceHost::ReleaseRoot() {
    if (m_workspace) {
        m_workspace->removeTreeObserver(&m_recorder);
        m_workspace->removeTreeObserver(&m_index);
    }
    m_binder.reset();
    if (!m_pRoot) return;
    m_index.ForgetTree(m_pRoot);
    m_rootFactory->destroyInstance(m_pRoot);
    m_pRoot = nullptr;
}

bool WorkspaceHost::ReloadTree(std::string* error) {
    ReleaseRoot();
    m_startWarnings.clear();
    m_hidden.clear();
    return CreateRoot(error);
}

std::vector<std::string> WorkspaceHost::Close() {
    JoinReleaser();
    ReleaseRoot();
    std::vector<std::string> failures;
    if (m_registry) {
        failures = m_registry->DetachAll();
        m_registry.reset();
    }
    if (m_rootFactory) m_containerCreator->unregisterFactory(m_rootFactory->getGuid());
    m_rootFactory.reset();
    m_rootChildFilter.reset();
    while (m_nBatchDepth > 0) AbandonCommand();
    if (m_bStoreMounted) UnmountWorkspace(kStoreName);
    m_bStoreMounted = false;
    m_workspace.reset();
    m_elementCreator.reset();
    m_containerCreator.reset();
    return failures;
}

}  // namespace geo2d::host
