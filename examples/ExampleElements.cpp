// The example element types; see ExampleElements.h.
#include "ExampleElements.h"

namespace geo2d::examples {
namespace {

const char* const kGeometryValue = "Geometry";

}  // namespace

CPointElement::CPointElement(const std::string& name, const std::string& guid) : CGeo2DBaseElement(name, guid) {}

// Called by the base element's onExecute for "关联数据". The example gives
// the point a fixed geometry in the well-known text form.
long CPointElement::ReltElement() {
    return getCPxNode()->SetValue(kGeometryValue, "POINT (0 0)", nullptr) > 0 ? 1 : 0;
}

long CPointElement::DelRelt() {
    getCPxNode()->RemoveValue(kGeometryValue);
    return 1;
}

CLineElement::CLineElement(const std::string& name, const std::string& guid) : CGeo2DBaseElement(name, guid) {}

CPolygonElement::CPolygonElement(const std::string& name, const std::string& guid)
    : CGeo2DBaseElement(name, guid) {}

CLabelElement::CLabelElement(const std::string& name, const std::string& guid) : CGeo2DBaseElement(name, guid) {}

// The host calls DispElement when it draws; the display belongs to the host
// and is only borrowed for the call.
long CLabelElement::DispElement(VESK::IDisplay* display) {
    if (display == nullptr || !isVisible()) return 0;
    return 1;
}

}  // namespace geo2d::examples
