// What a module of layer and element types exports to the host, and the
// names it shares with the library and the host. A module is a shared
// library (a .so here, a DLL on Windows) that derives its types from
// VESK::CGeo2DBaseLayer and VESK::CGeo2DBaseElement and hands the host one
// factory per type.
//
// The host loads the module and then, before any other entry runs, asks
// geo2d_module_api_version() and refuses the module when the answer is not
// its own GEO2D_LAYER_TREE_API_VERSION (the refusal names both). Only then
// does it call geo2d_module_attach with a registrar; geo2d_module_detach
// comes before the module is unloaded. docs/module-guide.md tells the whole
// lifecycle, who owns what, and what a hook may throw.
//
// Every entry is called on the host's user-interface thread.
#pragma once

#include <string>

#include "vesk/Framework.h"

// The version of the module interface: this header, the exported classes'
// tables of virtual operations and the host's framework as the module sees
// it. A host speaks exactly one version.
#define GEO2D_LAYER_TREE_API_VERSION 1

#if defined(_WIN32)
#define GEO2D_MODULE_ENTRY extern "C" __declspec(dllexport)
#else
#define GEO2D_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// Texts are code page 936 bytes at run time: a module compiled without that
// execution character set would register UTF-8 family names that match
// nothing of the host's. geo2d_add_module sets it; this stops any other build.
static_assert(sizeof("二维图层") == 9,
              "compile the module with the execution character set CP936 (geo2d_add_module sets it; with GCC "
              "-fexec-charset=CP936, with MSVC /execution-charset:.936; clang has no such option)");

namespace geo2d::module {

// The families under which the host registers layer and element types:
// "二维图层" (2D layer) and "二维元素" (2D element). A factory's getType()
// answers one of them.
inline const std::string kLayerFamily = "二维图层";
inline const std::string kElementFamily = "二维元素";

// Value names of a node that belong to others: "STATE" ("visible" or
// "unvisible") and "CheckChange" ("true" or "false"), both written by the
// library when the object is shown or hidden, and every name that begins
// with "host:" (what the host keeps to rebuild its tree). A module keeps its
// own values under any other name.
inline constexpr const char* kValueState = "STATE";
inline constexpr const char* kValueCheckChange = "CheckChange";
inline constexpr const char* kHostValuePrefix = "host:";

// The descriptor of a type as the host shows it: typeName and
// typeDescription fill the add dialogs' two columns. Its GUID and family are
// those of the factory that hands it out (setContainerFunction).
inline VESK::ContainerFunction DescribeType(const std::string& guid, const std::string& family,
                                            const std::string& name, const std::string& description) {
    VESK::ContainerFunction function;
    function.typeGuid = guid;
    function.typeFamily = family;
    function.typeName = name;
    function.typeDescription = description;
    return function;
}

// The host's side of geo2d_module_attach: the module hands it one factory
// per type. The host borrows each factory until geo2d_module_detach returns;
// the module keeps owning it. A factory is checked when it is added (GUID in
// registry form "{8-4-4-4-12}" of hexadecimal digits, unique among every
// type registered, not the layer root's; family as above): a refused one
// makes the whole module refused, and the host then registers nothing of
// it, calls geo2d_module_detach and unloads it.
class Registrar {
public:
    // Called by the module inside geo2d_module_attach only, on the host's
    // user-interface thread. True when the layer type passed the checks;
    // false when it did not, and then the whole module is refused however
    // attach ends. The module keeps owning the factory; the host borrows it
    // until geo2d_module_detach returns.
    virtual bool AddLayerType(VESK::ContainerFactory* factory) = 0;
    // The same for an element type.
    virtual bool AddElementType(VESK::ElementFactory* factory) = 0;

protected:
    Registrar() = default;
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;
    ~Registrar() = default;
};

}  // namespace geo2d::module

// The entries a module defines. Declared here so that their signatures are
// checked where the module defines them.

// The GEO2D_LAYER_TREE_API_VERSION the module was built with. Define it with
// GEO2D_MODULE_API_VERSION_ENTRY() in one source file of the module.
GEO2D_MODULE_ENTRY int geo2d_module_api_version(void);

// Called once after the version matched, with the host's registrar (borrowed
// for the call). Returns the number of types added, or -1 when the module
// cannot work in this host (it then adds nothing). An exception that leaves
// it is caught by the host, which reports it with the module named and
// refuses the module as for -1.
GEO2D_MODULE_ENTRY int geo2d_module_attach(geo2d::module::Registrar* registrar);

// Called once before the module is unloaded, after every object of its types
// is gone, also after a refused attach: the module frees its factories.
GEO2D_MODULE_ENTRY void geo2d_module_detach(void);

#define GEO2D_MODULE_API_VERSION_ENTRY() \
    GEO2D_MODULE_ENTRY int geo2d_module_api_version(void) { return GEO2D_LAYER_TREE_API_VERSION; }
