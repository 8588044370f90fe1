// Object paths against a small tree built from the input (one display name
// a line; every third object an element, the others layers, each under an
// earlier layer):
// - every object whose names are well-formed code page 936 and not empty is
//   found again by its own path, unless a name along it is shared, which is
//   refused as ambiguous;
// - a name written as one part of a path splits back into that name;
// - any word, the last line of the input, resolves or is refused with a
//   message that the shell's edge turns into well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ObjectIndex.h"
#include "TextCodec.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Each lead byte (0x81-0xFE) followed by a trail byte (0x40-0xFE but 0x7F).
bool WellFormedCp936(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x81 || lead == 0xFF) continue;
        if (i + 1 >= text.size()) return false;
        const unsigned char trail = static_cast<unsigned char>(text[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

bool Findable(VESK::PluginBase* object) {
    VESK::Container* parent = nullptr;
    if (auto* element = dynamic_cast<VESK::Element*>(object)) parent = element->getParentContainer();
    else parent = dynamic_cast<VESK::Container*>(object);
    std::vector<VESK::PluginBase*> chain;
    if (dynamic_cast<VESK::Element*>(object)) chain.push_back(object);
    for (VESK::Container* c = parent; c && c->getParent(); c = c->getParent()) chain.push_back(c);
    for (VESK::PluginBase* named : chain)
        if (named->getDisplayName().empty() || !WellFormedCp936(named->getDisplayName())) return false;
    return true;
}

std::vector<std::string> Lines(const std::string& input) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= input.size() && lines.size() < 16) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        lines.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace geo2d::host;
    using geo2d::shell::DescribeMalformedUtf8;
    using geo2d::shell::ToUtf8;
    const std::vector<std::string> lines = Lines(std::string(reinterpret_cast<const char*>(data), size));
    VESK::Container root("root", "{R}");
    ObjectIndex index;
    index.Add(&root);
    std::vector<VESK::Container*> layers{&root};
    std::vector<VESK::PluginBase*> objects;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        VESK::Container* parent = layers[(i * 5 + 3) % layers.size()];
        VESK::PluginBase* object;
        if (i % 3 == 2) {
            auto* element = new VESK::Element(lines[i], "{E}");
            parent->attachObject(element);
            object = element;
        } else {
            auto* layer = new VESK::Container(lines[i], "{L}");
            parent->addChild(layer);
            layers.push_back(layer);
            object = layer;
        }
        object->setDisplayName(lines[i]);
        index.Add(object);
        objects.push_back(object);
    }
    for (VESK::PluginBase* object : objects) {
        const std::string name = object->getDisplayName();
        if (!name.empty() && WellFormedCp936(name))
            Require(SplitObjectPath("/" + EscapePathPart(name)) == std::vector<std::string>{name});
        if (!Findable(object)) continue;
        std::string error;
        VESK::PluginBase* found = index.Resolve(&root, ObjectIndex::PathOf(object), &error);
        Require(found == object || (found == nullptr && error.find(" names ") != std::string::npos));
    }
    std::string error;
    if (index.Resolve(&root, lines.back(), &error) == nullptr) Require(DescribeMalformedUtf8(ToUtf8(error)).empty());
    root.removeAllChild(true);
    return 0;
}
