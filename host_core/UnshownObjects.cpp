// The objects a workspace keeps but does not show, counted by type; see
// UnshownObjects.h and WorkspaceHost.h.
#include "UnshownObjects.h"

#include <algorithm>

#include "NodeBinder.h"
#include "plugin/Geo2DConstants.h"

namespace geo2d::host {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The hidden objects grouped by the type of each one's own record, in the
// order they come; those whose node has gone (a deletion took them) are
// left out, whether or not the host has heard of it yet.
template <class Wanted>
std::vector<UnshownType> ByType(const std::vector<HiddenObject>& hidden, VESK::PluginBase* root, Wanted wanted) {
    std::vector<UnshownType> types;
    for (const HiddenObject& object : hidden) {
        if (!object.node.IsBound() || !wanted(object)) continue;
        auto same = [&object](const UnshownType& type) { return type.guid == object.type; };
        auto found = std::find_if(types.begin(), types.end(), same);
        if (found == types.end()) {
            types.push_back(UnshownType{object.type, TypeModules::Recorded(root, object.type), 0});
            found = types.end() - 1;
        }
        found->objects += object.objects;
    }
    return types;
}

std::string PathOf(const CPxNode& node) {
    CPxNode handle = node;
    CString path;
    return handle.GetPxPath(path) > 0 ? path.str() : std::string();
}

}  // namespace

size_t CountUnshown(const std::vector<UnshownType>& types) {
    size_t count = 0;
    for (const UnshownType& type : types) count += type.objects;
    return count;
}

std::string ModuleWord(const std::string& file) {
    std::string word = file;
    for (const char* suffix : {".so", ".dll", ".DLL"})
        if (EndsWith(word, suffix)) {
            word.resize(word.size() - std::string(suffix).size());
            if (word.compare(0, 3, "lib") == 0 && word.size() > 3) word.erase(0, 3);
            return word.empty() ? file : word;
        }
    return file;
}

bool DeletesWithEverythingBelow(const std::string& caption) {
    return caption == FUNC_DEL_LAYER || caption == FUNC_DEL_NODE || caption == FUNC_DEL_ALL_LAYERS;
}

std::vector<UnshownType> WorkspaceHost::UnshownTypes() const {
    return ByType(m_hidden, m_pRoot, [](const HiddenObject&) { return true; });
}

// Below: the node's store path is a leading part of the hidden node's, up
// to a '/'. The root's node holds every other.
std::vector<UnshownType> WorkspaceHost::UnshownBelow(VESK::PluginBase* object) const {
    CPxNode* node = object ? BoundNodeOf(object) : nullptr;
    if (!node) return {};
    const std::string above = PathOf(*node) + "/";
    return ByType(m_hidden, m_pRoot, [&above](const HiddenObject& hidden) {
        return PathOf(hidden.node).compare(0, above.size(), above) == 0;
    });
}

}  // namespace geo2d::host
