// A layer type of a test's own, derived from a library layer class: it
// records every call of its virtual operations, so a test sees which of them
// the library's dispatch reached (a derived type's version must run).
// setVisible also does the base's work; the others only record.
#pragma once

#include <string>
#include <vector>

#include "layers/Geo2DBaseLayer.h"

namespace geo2d_test {

template <class Base>
class Recording : public Base {
public:
    Recording(const std::string& name, const std::string& guid) : Base(name, guid) {}

    void setVisible(bool visible, bool second) override {
        Record(std::string("setVisible(") + (visible ? "true" : "false") + "," + (second ? "true" : "false") + ")");
        Base::setVisible(visible, second);
    }
    long ReltLayer(char*) override { return Record("ReltLayer(char*)"); }
    long ReltLayer() override { return Record("ReltLayer()"); }
    long BeforeDelRelt() override { return Record("BeforeDelRelt()"); }
    long DelRelt() override { return Record("DelRelt()"); }
    long BeforeAddLayer() override { return Record("BeforeAddLayer()"); }
    long BeforeDelLayer() override { return Record("BeforeDelLayer()"); }
    long BeforeAddElement() override { return Record("BeforeAddElement()"); }
    long BeforeDelElement(VESK::CGeo2DBaseElement*) override { return Record("BeforeDelElement()"); }
    bool load(CPxNode&) override { return Record("load()") != 0; }
    bool save(CPxNode&) override { return Record("save()") != 0; }
    long AddLayer() override { return Record("AddLayer()"); }
    long DelLayer(int confirm) override { return Record("DelLayer(" + std::to_string(confirm) + ")"); }
    long AddElement() override { return Record("AddElement()"); }
    long DelElement(VESK::CGeo2DBaseElement*, int confirm) override {
        return Record("DelElement(" + std::to_string(confirm) + ")");
    }

    std::vector<std::string> calls;

private:
    long Record(const std::string& call) {
        calls.push_back(call);
        return 1;
    }
};

}  // namespace geo2d_test
