// Deliberately broken modules, one per fault, for the tests of the host's
// module register and of geo2d-validate. One source: the build compiles it
// once per fault with GEO2D_BROKEN set to the fault's number. Every module
// but the broken part is a sound module of one layer type and one element
// type, named after the fault so that messages can be told apart.
#include <stdexcept>
#include <string>

#include "elements/Geo2DBaseElement.h"
#include "layers/Geo2DBaseLayer.h"
#include "plugin/Geo2DModule.h"

#define GEO2D_BROKEN_DUPLICATE_GUID 1   // its two types share one GUID
#define GEO2D_BROKEN_ROOT_GUID 2        // its layer type has the layer root's GUID
#define GEO2D_BROKEN_MALFORMED_GUID 3   // a GUID without braces
#define GEO2D_BROKEN_THROWING_ATTACH 4  // attach throws
#define GEO2D_BROKEN_THROWING_HOOK 5    // "关联数据" writes to the node, then throws
#define GEO2D_BROKEN_MISSING_EXPORT 6   // no geo2d_module_attach
#define GEO2D_BROKEN_SELF_DELETING 7    // "关联数据" deletes its own layer
#define GEO2D_BROKEN_WRONG_VERSION 8    // built for another API version
#define GEO2D_BROKEN_UTF8_NAMES 9       // type names in UTF-8 bytes
#define GEO2D_BROKEN_LEAKING_HOOK 10    // "关联数据" loses a block (found under the sanitizer build)
#define GEO2D_BROKEN_CRASHING_HOOK 11   // "关联数据" writes through a null pointer

namespace {

const char* const kLayerGuid = "{0B5E0000-0000-4000-8000-0000000000" GEO2D_BROKEN_DIGITS "}";
#if GEO2D_BROKEN == GEO2D_BROKEN_DUPLICATE_GUID
const char* const kElementGuid = kLayerGuid;
#elif GEO2D_BROKEN == GEO2D_BROKEN_ROOT_GUID
const char* const kElementGuid = "{0B5E0001-0000-4000-8000-0000000000" GEO2D_BROKEN_DIGITS "}";
#elif GEO2D_BROKEN == GEO2D_BROKEN_MALFORMED_GUID
const char* const kElementGuid = "0B5E0001-0000-4000-8000-0000000000" GEO2D_BROKEN_DIGITS;
#else
const char* const kElementGuid = "{0B5E0001-0000-4000-8000-0000000000" GEO2D_BROKEN_DIGITS "}";
#endif

#if GEO2D_BROKEN == GEO2D_BROKEN_UTF8_NAMES
// "坏图层" and "坏元素" as UTF-8 bytes, as a build without CP936 would hold.
const char* const kLayerName = "\xe5\x9d\x8f\xe5\x9b\xbe\xe5\xb1\x82";
const char* const kElementName = "\xe5\x9d\x8f\xe5\x85\x83\xe7\xb4\xa0";
#else
const char* const kLayerName = "坏图层";
const char* const kElementName = "坏元素";
#endif

class BrokenLayer : public VESK::CGeo2DBaseLayer {
public:
    using CGeo2DBaseLayer::CGeo2DBaseLayer;
    using CGeo2DBaseLayer::ReltLayer;
    long ReltLayer() override {
#if GEO2D_BROKEN == GEO2D_BROKEN_THROWING_HOOK
        getCPxNode()->SetValue("BrokenSource", "half-written", nullptr);
        throw std::runtime_error("the data source is gone");
#elif GEO2D_BROKEN == GEO2D_BROKEN_SELF_DELETING
        // Deletes its own layer without asking, and then reads a member of
        // the deleted object: the fault the validator must catch.
        DelLayer(0);
        return m_nAssociations++;
#elif GEO2D_BROKEN == GEO2D_BROKEN_LEAKING_HOOK
        m_pLost = new char[64];
        m_pLost = nullptr;
        return 1;
#elif GEO2D_BROKEN == GEO2D_BROKEN_CRASHING_HOOK
        // A pointer the compiler cannot see through, so that the store
        // really happens and the process really faults.
        volatile int* volatile target = nullptr;
        *target = 1;
        return 1;
#else
        return 1;
#endif
    }
    long m_nAssociations = 0;
    char* m_pLost = nullptr;
};

class BrokenElement : public VESK::CGeo2DBaseElement {
public:
    using CGeo2DBaseElement::CGeo2DBaseElement;
};

VESK::ContainerFunction Describe(const char* guid, const std::string& family, const char* name) {
    return geo2d::module::DescribeType(guid, family, name, name);
}

class LayerFactory : public VESK::ContainerFactory {
public:
    LayerFactory() : ContainerFactory(geo2d::module::kLayerFamily, GuidOfLayer(), std::string("broken")) {
        setContainerFunction(Describe(GuidOfLayer(), geo2d::module::kLayerFamily, kLayerName));
        setContainerChildSupportFilter(&m_children);
        setElementSupportFilter(&m_elements);
    }
    static const char* GuidOfLayer() {
#if GEO2D_BROKEN == GEO2D_BROKEN_ROOT_GUID
        return "{AB2951D6-ED6C-47ff-8A19-855392E76BFB}";
#else
        return kLayerGuid;
#endif
    }
    VESK::Container* createInstance(const std::string& name) override { return new BrokenLayer(name, getGuid()); }
    void destroyInstance(VESK::Container* container) override { delete container; }

private:
    VESK::ContainerSupportFilter m_children{2};
    VESK::ContainerSupportFilter m_elements{2};
};

class ElementFactory : public VESK::ElementFactory {
public:
    ElementFactory() : VESK::ElementFactory(geo2d::module::kElementFamily, kElementGuid, std::string("broken")) {
        setContainerFunction(Describe(kElementGuid, geo2d::module::kElementFamily, kElementName));
    }
    VESK::Element* createInstance(const std::string& name) override { return new BrokenElement(name, getGuid()); }
    void destroyInstance(VESK::Element* element) override { delete element; }
};

LayerFactory* g_layers = nullptr;
ElementFactory* g_elements = nullptr;

}  // namespace

#if GEO2D_BROKEN == GEO2D_BROKEN_WRONG_VERSION
GEO2D_MODULE_ENTRY int geo2d_module_api_version(void) { return GEO2D_LAYER_TREE_API_VERSION + 1; }
#else
GEO2D_MODULE_API_VERSION_ENTRY()
#endif

#if GEO2D_BROKEN != GEO2D_BROKEN_MISSING_EXPORT
GEO2D_MODULE_ENTRY int geo2d_module_attach(geo2d::module::Registrar* registrar) {
    g_layers = new LayerFactory();
    g_elements = new ElementFactory();
#if GEO2D_BROKEN == GEO2D_BROKEN_THROWING_ATTACH
    registrar->AddLayerType(g_layers);
    throw std::runtime_error("attach gave up half way");
#else
    bool added = registrar->AddLayerType(g_layers);
    added = registrar->AddElementType(g_elements) && added;
    return added ? 2 : -1;
#endif
}
#endif

GEO2D_MODULE_ENTRY void geo2d_module_detach(void) {
    delete g_layers;
    delete g_elements;
    g_layers = nullptr;
    g_elements = nullptr;
}
