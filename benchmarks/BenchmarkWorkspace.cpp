// Workspaces of N objects for the benchmarks; see BenchmarkWorkspace.h.
#include "BenchmarkWorkspace.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <map>
#include <vector>

#include "ExampleModule.h"
#include "WorkspaceRecord.h"
#include "platform/testing/ScratchDir.h"
#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"

namespace geo2d::bench {
namespace {

const std::string kVectorLayer = GEO2D_EXAMPLE_VECTOR_LAYER;
const std::string kPointElement = GEO2D_EXAMPLE_POINT_ELEMENT;
// Layers per store batch while a file is built: one transaction of 10^6
// objects would keep the whole file in the write-ahead log.
constexpr long kLayersPerBatch = 2000;

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "benchmark workspace: %s\n", why.c_str());
    std::exit(1);
}

// The scratch folder of this process, removed when it ends.
geo2d::test_system::ScratchDir& Scratch() {
    static geo2d::test_system::ScratchDir folder;
    return folder;
}

std::unique_ptr<host::WorkspaceHost> Open(const host::HostOptions& base) {
    host::HostOptions options = base;
    options.modules = {GEO2D_EXAMPLES_MODULE};
    auto host = std::make_unique<host::WorkspaceHost>();
    std::string error;
    if (!host->Open(options, &error)) Die(error);
    return host;
}

CPxNode& NodeOf(VESK::PluginBase* object) {
    CPxNode* node = nullptr;
    if (auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(object)) node = layer->getCPxNode();
    if (auto* element = dynamic_cast<VESK::CGeo2DBaseElement*>(object)) node = element->getCPxNode();
    if (!node) Die("an object of the tree is not a layer or element of the 2D tree");
    return *node;
}

// What the node binder and the recorder do for a command's new object: its
// node under the parent's node, named and aliased with the typed name, then
// the host's values and the display name.
void Bind(host::WorkspaceHost& host, VESK::PluginBase* object, CPxNode& parentNode, const std::string& name,
          const char* kind) {
    CPxNode node;
    if (!object || parentNode.CreateSubNode(name.c_str(), node) <= 0) Die("cannot add " + name);
    node.SetAliasName(name.c_str());
    if (auto* layer = dynamic_cast<VESK::CGeo2DBaseLayer*>(object)) layer->setCPxNode(node);
    if (auto* element = dynamic_cast<VESK::CGeo2DBaseElement*>(object)) element->setCPxNode(node);
    host::WorkspaceRecorder::RecordAll(object, kind, host.Index().IdOf(object));
    object->setDisplayName(name);
}

// One layer with its elements; the object names are composed as the add
// dialogs compose them (the typed name, then the manager's count).
void AddLayer(host::WorkspaceHost& host, long index, VESK::ElementManager& elements,
              long elementCount = kElementsPerLayer) {
    VESK::Container* root = host.Root();
    const std::string name = "L" + std::to_string(index);
    const size_t count = root->m_pContainerManager ? root->m_pContainerManager->getContainerList().size() : 0;
    VESK::Container* layer = root->createChild(name + std::to_string(count), kVectorLayer);
    Bind(host, layer, NodeOf(root), name, "layer");
    for (long e = 0; e < elementCount; ++e) {
        const std::string elementName = "p" + std::to_string(e);
        VESK::Element* element =
            elements.createElement(elementName + std::to_string(elements.getElementCount()), kPointElement);
        if (!element) Die("the example module made no point element");
        layer->attachObject(element);
        Bind(host, element, NodeOf(layer), elementName, "element");
    }
    // The recorder noted each object as unbound when it appeared (before its
    // node was bound): not a warning anyone reads here.
    host.Recorder().TakeUnbound();
}

void BuildTree(host::WorkspaceHost& host, long objects) {
    VESK::ElementManager* elements = VESK::Workspace::getSingletonPtr()->getDefaultElementManager();
    if (!elements) Die("the host has no element manager");
    const long layers = objects / (1 + kElementsPerLayer);
    for (long i = 0; i < layers; i += kLayersPerBatch) {
        host.BeginCommand();
        for (long l = i; l < layers && l < i + kLayersPerBatch; ++l) AddLayer(host, l, *elements);
        std::string error;
        if (!host.EndCommand(&error)) Die(error);
    }
}

}  // namespace

std::unique_ptr<host::WorkspaceHost> OpenInMemory(long objects) {
    host::HostOptions options;
    options.inMemory = true;
    auto host = Open(options);
    BuildTree(*host, objects);
    return host;
}

std::unique_ptr<host::WorkspaceHost> OpenFile(const std::string& path) {
    host::HostOptions options;
    options.workspacePath = path;
    return Open(options);
}

const std::string& WorkspaceFile(long objects) {
    static std::map<long, std::string> built;
    auto found = built.find(objects);
    if (found != built.end()) return found->second;
    const std::string path = ScratchPath("workspace-" + std::to_string(objects) + ".geo2d");
    {
        auto host = OpenFile(path);
        BuildTree(*host, objects);
    }
    return built.emplace(objects, path).first->second;
}

const std::string& MoveWorkspaceFile(long elements) {
    static std::map<long, std::string> built;
    auto found = built.find(elements);
    if (found != built.end()) return found->second;
    const std::string path = ScratchPath("move-" + std::to_string(elements) + ".geo2d");
    {
        auto host = OpenFile(path);
        VESK::ElementManager* manager = VESK::Workspace::getSingletonPtr()->getDefaultElementManager();
        if (!manager) Die("the host has no element manager");
        host->BeginCommand();
        AddLayer(*host, 0, *manager, elements);
        AddLayer(*host, 1, *manager, 0);
        std::string error;
        if (!host->EndCommand(&error)) Die(error);
    }
    return built.emplace(elements, path).first->second;
}

std::string ScratchPath(const std::string& name) { return Scratch().File(name); }

long long HeapInUse() {
#if defined(__GLIBC__)
    struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#else
    return -1;  // the C library keeps no such account (the desktop host's Windows build)
#endif
}

VESK::Container* FirstLayer(host::WorkspaceHost& host) {
    VESK::Container* root = host.Root();
    if (!root || root->getChildCount() == 0) Die("the workspace has no layer");
    return root->getChild(0);
}

}  // namespace geo2d::bench
