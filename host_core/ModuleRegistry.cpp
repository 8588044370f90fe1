// The host's module loading and type register; see ModuleRegistry.h.
#include "ModuleRegistry.h"

#include <cctype>
#include <utility>

#include "HostBoundary.h"
#include "ModuleFileCheck.h"
#include "ModuleFolders.h"
#include "SystemLibrary.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DModule.h"

namespace geo2d::host {
namespace {

// Loads modules and keeps one list, m_types, of the types that the library and the modules
// register. Load finds the file, refuses a duplicate or damaged one, opens it, compares versions
// and lets the module's attach offer factories to a StagingRegistrar. Commit passes them to the
// two creators only once the whole attach is accepted, so a refused module leaves no types behind.
// Detach takes a module's types out again before calling its own detach, and DetachAll does this
// from the last module loaded to the first.
typedef int (*ApiVersionEntry)();
typedef int (*AttachEntry)(geo2d::module::Registrar*);
typedef void (*DetachEntry)();

bool SameGuid(const std::string& a, const std::string& b) {
    // Equal sizes keep the index within both strings below. Letter case is ignored, so {AB...} and
    // {ab...} are one GUID.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string KindWord(bool layer) { return layer ? u8"layer type" : u8"element type"; }

// "the layer type 矢量图层 {GUID}" for messages.
std::string Describe(const RegisteredType& type) {
    return KindWord(type.layer) + " " + type.name + " " + type.guid;
}

// Stages the factories a module adds during its attach and checks each; the
// first refusal is kept for the message, and nothing reaches the host's
// registries from here.
class StagingRegistrar : public geo2d::module::Registrar {
public:
    // The list of registered types and the converter are held by reference, so both must outlive
    // the registrar; Attach keeps it on its stack for one attach call.
    StagingRegistrar(const std::vector<RegisteredType>& registered, const std::string& module, const SystemText& systemText)
        : m_registered(registered), m_module(module), m_systemText(systemText) {}

    bool AddLayerType(VESK::ContainerFactory* factory) override {
        if (factory == nullptr) return Refuse(u8"it added a null layer factory");
        if (!Stage(true, factory->getType(), factory->getGuid(), factory->getContainerFunction())) return false;
        // The factory is kept only after Stage has recorded its type, which keeps the factories
        // and the types in step for Commit.
        layers.push_back(factory);
        return true;
    }

    // Elements have their own factory list, as they go to another creator, but share the list of
    // types with layers; a layer and an element therefore cannot take the same GUID.
    bool AddElementType(VESK::ElementFactory* factory) override {
        if (factory == nullptr) return Refuse(u8"it added a null element factory");
        if (!Stage(false, factory->getType(), factory->getGuid(), factory->getContainerFunction())) return false;
        elements.push_back(factory);
        return true;
    }

    // Empty while everything offered has been accepted. Attach reads it besides the module's
    // answer, so a module that ignores a false and still answers 0 is refused.
    std::string refusal;
    std::vector<RegisteredType> types;
    std::vector<VESK::ContainerFactory*> layers;
    std::vector<VESK::ElementFactory*> elements;

private:
    bool Refuse(const std::string& why) {
        if (refusal.empty()) refusal = why;
        return false;
    }

    // Checks the GUID's form, the reserved root GUID, the family and then duplicates, and records
    // the type only when all have passed. A true answer obliges the caller to keep the matching
    // factory.
    bool Stage(bool layer, const std::string& family, const std::string& guid, const VESK::ContainerFunction& function) {
        RegisteredType type{layer, family, guid, function.typeName, function.typeDescription, m_module};
        if (!IsRegistryGuid(guid))
            return Refuse(u8"the GUID \"" + guid + u8"\" of its " + KindWord(layer) + " " + type.name +
                          u8" is not in registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
        if (SameGuid(guid, GUID_LAYER_ROOT)) return Refuse(u8"its " + Describe(type) + u8" has the layer root's GUID");
        const std::string& wanted = layer ? geo2d::module::kLayerFamily : geo2d::module::kElementFamily;
        if (family != wanted)
            return Refuse(u8"its " + Describe(type) + u8" is of the family \"" + family + u8"\", not \"" + wanted + "\"");
        // The host's types and those staged in this same attach are both searched, so a module
        // that offers one GUID twice is refused before either reaches a creator.
        const std::vector<RegisteredType>* lists[] = {&m_registered, &types};
        for (const std::vector<RegisteredType>* list : lists)
            for (const RegisteredType& other : *list)
                if (SameGuid(other.guid, guid))
                    return Refuse(u8"its " + Describe(type) + u8" has a GUID taken already by the " + Describe(other) +
                                  (other.module == m_module ? std::string(u8" of the same module") : u8" of " + InMessage(m_systemText, other.module)));
        types.push_back(type);
        return true;
    }

    const std::vector<RegisteredType>& m_registered;
    std::string m_module;
    const SystemText& m_systemText;
};

}  // namespace

bool IsRegistryGuid(const std::string& text) {
    static const char form[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    // The form's array ends in a terminator, which the subtraction leaves out: 38 characters are
    // required.
    if (text.size() != sizeof form - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // An X takes one hex digit of either case; braces and hyphens must stand exactly where the
        // form has them. The cast keeps a byte above 7f from reaching isxdigit as a negative
        // number.
        bool ok = form[i] == 'X' ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == form[i];
        if (!ok) return false;
    }
    return true;
}

// Returns the first file found, or an empty string; *tried is filled in either way for the
// caller's message. A name that includes a folder is taken literally, with no search and no added
// prefix or suffix.
std::string FindModuleFile(const std::string& name, std::string* tried, const std::vector<std::string>& folders) {
    if (system::HasFolder(name)) {
        *tried = name;
        return system::IsFile(name) ? name : std::string();
    }
    const std::string suffix = system::kModuleSuffix;
    std::vector<std::string> files = {name};
    // The size test comes first because the subtraction would wrap for a name shorter than the
    // suffix. With a prefix of "lib" and a suffix of ".so", "roads" is tried as roads and then
    // libroads.so, while "libroads.so" is tried as it stands.
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        files.push_back(std::string(system::kModulePrefix) + name + suffix);
    *tried = "./" + files[0] + (files.size() > 1 ? u8" and ./" + files[1] : std::string()) + u8" in the current folder";
    for (const std::string& file : files)
        if (system::IsFile("./" + file)) return "./" + file;
    for (const std::string& folder : folders) {
        *tried += u8", then in " + folder;
        // Both spellings are tried in one folder before the next, so the order of the folders
        // outranks the spelling.
        for (const std::string& file : files)
            if (system::IsFile(InFolder(folder, file))) return InFolder(folder, file);
    }
    return std::string();
}

// Both creators are kept by reference and must outlive the registry, whose destructor may still
// unregister types from them.
ModuleRegistry::ModuleRegistry(VESK::ContainerCreator& containers, VESK::ElementCreator& elements, SystemText systemText)
    : m_containers(containers), m_elements(elements), m_systemText(std::move(systemText)) {}

// The failures DetachAll returns are dropped here; a host that wants to report them calls it
// beforehand, after which this finds no modules left.
ModuleRegistry::~ModuleRegistry() { DetachAll(); }

void ModuleRegistry::AddLibraryType(VESK::ContainerFactory* factory, const std::string& module) {
    const VESK::ContainerFunction& function = factory->getContainerFunction();
    // The library's layer type joins the list that Stage searches, so a module loaded later cannot
    // take its GUID.
    m_types.push_back({true, factory->getType(), factory->getGuid(), function.typeName, function.typeDescription, module});
    m_containers.registerFactory(factory);
}

// On failure *error says why and m_modules is unchanged; the module joins that list as the last
// step, so DetachAll meets only modules whose attach was accepted.
bool ModuleRegistry::Load(const std::string& name, std::string* error) {
    std::string tried;
    std::string file = FindModuleFile(name, &tried, m_folders);
    if (file.empty()) {
        *error = IsFolder(name) ? u8"the module file " + Sys(name) + u8" is refused: it is a folder, not a module file"
                                : u8"cannot find the module " + Sys(name) + u8" (looked for " + Sys(tried) + ")";
        return false;
    }
    auto module = std::make_unique<LoadedModule>();
    // Duplicates are found by comparing paths as text, so "./a" and its full path must first
    // become the same string.
    module->path = system::AbsolutePath(file);
    module->file = system::FileNameOf(module->path);
    // No handle exists yet, so this first duplicate check goes by path alone. The headers have to
    // be read before system::Load below.
    if (LoadedAlready(*module, error) || !FileSound(*module, error)) return false;
    std::string why;
    module->handle = system::Load(module->path, &why);
    if (!module->handle) {
        *error = u8"cannot load the module " + Sys(module->file) + ": " + Sys(why);
        return false;
    }
    // The same file under another name (a link) is the same module.
    if (LoadedAlready(*module, error) || !Attach(*module, error)) {
        // Gives back the one Load above, whichever check refused. Where attach was called, Attach
        // has already run Detach, so the module's cleanup comes before its code is let go.
        system::Unload(module->handle);
        return false;
    }
    m_modules.push_back(std::move(module));
    return true;
}

// The loader maps a damaged file as it is and the process dies where it
// touches what is missing: the headers are read first.
bool ModuleRegistry::FileSound(const LoadedModule& module, std::string* error) const {
    std::string why;
    if (CheckModuleFile(module.path, ThisProgramTarget(), &why)) return true;
    *error = u8"the module file " + Sys(module.path) + u8" is refused: " + Sys(why);
    return false;
}

// A module loaded by this path, or (once it is open) with this handle.
bool ModuleRegistry::LoadedAlready(const LoadedModule& module, std::string* error) const {
    for (const auto& loaded : m_modules) {
        // Passes over a module unless the paths are equal or both handles are the same; a null
        // handle matches nothing.
        if (loaded->path != module.path && (!module.handle || loaded->handle != module.handle)) continue;
        *error = u8"the module " + Sys(module.file) + u8" is loaded already (from " + Sys(loaded->path) + u8"); it is not loaded twice";
        return true;
    }
    return false;
}

// The version first: nothing else of a module built for another version is
// called, not even to ask what it registers.
bool ModuleRegistry::Attach(LoadedModule& module, std::string* error) {
    if (!CheckVersion(module, error)) return false;
    // The cast takes the signature on faith: the typedef must agree with what the module exports,
    // as neither compiler nor loader compares them.
    auto attach = reinterpret_cast<AttachEntry>(system::EntryOf(module.handle, "geo2d_module_attach"));
    const std::string prefix = u8"the module " + Sys(module.file);
    // Returning without Detach is right here, since nothing has been attached yet.
    if (!attach) {
        *error = prefix + u8" exports no geo2d_module_attach; it is refused";
        return false;
    }
    // The module sees this registrar and not the creators, so an attach that fails halfway has
    // changed nothing in the host.
    StagingRegistrar registrar(m_types, module.file, m_systemText);
    int answer = -1;
    try {
        answer = attach(&registrar);
    } catch (...) {
        *error = prefix + u8" threw " + DescribeCurrentException() + u8" out of geo2d_module_attach; it is refused";
        // Attach may have got partway before it threw, so the module's detach is still called. No
        // GUIDs are committed yet, so nothing is unregistered, and *error keeps the reason from
        // attach.
        Detach(module);
        return false;
    }
    // Zero or more means accepted and a negative answer means declined; a refusal by the registrar
    // outweighs either and is the reason reported.
    if (registrar.refusal.empty() && answer >= 0) {
        Commit(module, registrar.types, registrar.layers, registrar.elements);
        return true;
    }
    *error = registrar.refusal.empty()
                 ? prefix + u8" declined to register its types (geo2d_module_attach answered " + std::to_string(answer) + ")"
                 : prefix + u8" is refused: " + registrar.refusal;
    Detach(module);
    return false;
}

bool ModuleRegistry::CheckVersion(LoadedModule& module, std::string* error) {
    auto version = reinterpret_cast<ApiVersionEntry>(system::EntryOf(module.handle, "geo2d_module_api_version"));
    const std::string prefix = u8"the module " + Sys(module.file);
    if (!version) {
        *error = prefix + u8" exports no geo2d_module_api_version (it was not built with this package's "
                          u8"Geo2DModule.h); it is refused";
        return false;
    }
    try {
        module.version = version();
    } catch (...) {
        *error = prefix + u8" threw " + DescribeCurrentException() + u8" out of geo2d_module_api_version; it is refused";
        return false;
    }
    // The versions must be equal; a newer module is refused just as an older one is.
    if (module.version == GEO2D_LAYER_TREE_API_VERSION) return true;
    *error = prefix + u8" was built for the layer tree API version " + std::to_string(module.version) +
             u8"; this host speaks version " + std::to_string(GEO2D_LAYER_TREE_API_VERSION) + u8"; it is refused";
    return false;
}

void ModuleRegistry::Commit(LoadedModule& module, const std::vector<RegisteredType>& types,
                            const std::vector<VESK::ContainerFactory*>& layers,
                            const std::vector<VESK::ElementFactory*>& elements) {
    for (VESK::ContainerFactory* factory : layers) m_containers.registerFactory(factory);
    for (VESK::ElementFactory* factory : elements) m_elements.registerFactory(factory);
    // The GUIDs noted on the module are what Detach later works from; a type registered above but
    // not noted here would stay in the creators after the module's detach.
    for (const RegisteredType& type : types) {
        module.guids.push_back(type.guid);
        m_types.push_back(type);
    }
}

// The module's types leave the registries before its detach frees their
// factories. An empty answer when detach ran cleanly.
std::string ModuleRegistry::Detach(LoadedModule& module) {
    // A module notes GUIDs without their kind, so each is withdrawn from both creators.
    for (const std::string& guid : module.guids) {
        m_containers.unregisterFactory(guid);
        m_elements.unregisterFactory(guid);
        // Going backwards keeps an erase from shifting entries not yet visited. The index is
        // tested before it is lowered, so three types give 2, 1, 0 and an empty list is not
        // entered.
        for (size_t i = m_types.size(); i-- > 0;)
            if (m_types[i].guid == guid) m_types.erase(m_types.begin() + static_cast<long>(i));
    }
    module.guids.clear();
    auto detach = reinterpret_cast<DetachEntry>(system::EntryOf(module.handle, "geo2d_module_detach"));
    // A detach entry is optional, unlike attach: without one there is nothing to call and no
    // failure to report.
    if (!detach) return std::string();
    try {
        detach();
    } catch (...) {
        // The exception becomes text here, which lets DetachAll go on to the remaining modules.
        return u8"the module " + Sys(module.file) + u8" threw " + DescribeCurrentException() + u8" out of geo2d_module_detach";
    }
    return std::string();
}

std::vector<std::string> ModuleRegistry::DetachAll() {
    std::vector<std::string> failures;
    // The last module loaded is detached first, and a failure is collected without stopping the
    // others.
    for (size_t i = m_modules.size(); i-- > 0;) {
        std::string failure = Detach(*m_modules[i]);
        if (!failure.empty()) failures.push_back(failure);
    }
    // The handles stay open: the modules' code may still be needed by
    // destructors that run until the process ends.
    m_modules.clear();
    return failures;
}

std::string ModuleRegistry::ModuleOfType(const std::string& guid) const {
    // The match is exact, letter case included, so the GUID must be spelled as it was registered;
    // an unknown one gives an empty name.
    for (const RegisteredType& type : m_types)
        if (type.guid == guid) return type.module;
    return std::string();
}

}  // namespace geo2d::host
