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

    long ReltElement() override;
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

    long DispElement(VESK::IDisplay* display) override;
};

}  // namespace geo2d::examples
