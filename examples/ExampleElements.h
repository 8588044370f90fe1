// Element types of the example module, derived from CGeo2DBaseElement. Each
// inherits the element's menu (open, close, associate data, remove the
// association, rename, delete); a type replaces the hooks it has a job for.
//
// Ownership: the host's element manager creates them through the factories
// of ExampleFactories.h and destroys them through the same factory.
#pragma once

#include <string>

#include "elements/Geo2DBaseElement.h"

namespace geo2d::examples {

// A point. "关联数据" gives it a geometry on its node (value "Geometry").
class CPointElement : public VESK::CGeo2DBaseElement {
public:
    CPointElement(const std::string& name, const std::string& guid);

    // The other overloads stay the base element's.
    using CGeo2DBaseElement::ReltElement;
    // Called by the base element's onExecute on "关联数据", on the host's
    // user-interface thread, once the element is bound: 1 when the geometry
    // is on the node, 0 when the node refused the value.
    long ReltElement() override;
    // Called likewise on "删除关联": takes the geometry away; always 1.
    long DelRelt() override;
};

class CLineElement : public VESK::CGeo2DBaseElement {
public:
    CLineElement(const std::string& name, const std::string& guid);
};

class CPolygonElement : public VESK::CGeo2DBaseElement {
public:
    CPolygonElement(const std::string& name, const std::string& guid);
};

// A text label. It draws itself only while it is visible: DispElement
// answers 0 (nothing drawn) for a hidden label or when there is no display.
class CLabelElement : public VESK::CGeo2DBaseElement {
public:
    CLabelElement(const std::string& name, const std::string& guid);

    // Called by the host when it draws, on its user-interface thread; the
    // display is the host's, borrowed for the call and possibly null. 1 when
    // the label was drawn, 0 when nothing was.
    long DispElement(VESK::IDisplay* display) override;
};

}  // namespace geo2d::examples
