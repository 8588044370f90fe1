// The properties of an object of the host core's tree (see CoreProperties.h).
#include "CoreProperties.h"

#include "NodeBinder.h"
#include "TreeFacts.h"
#include "pxnode/PxNode.h"

namespace geo2d::desktop {
namespace {

// The node's values as the shell lists them, "Value NAME" each.
void AddValues(CPxNode& node, std::vector<Property>* rows) {
    CString names;
    node.GetValueNames(names);
    const std::string& all = names.str();
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        const std::string key = all.substr(at, end - at);
        CString value;
        node.GetValue(key.c_str(), value);
        rows->push_back(Property{"Value " + key, value.str()});
        at = end + 1;
    }
}

}  // namespace

std::vector<Property> PropertiesOf(VESK::PluginBase* object, const host::WorkspaceHost& host,
                                   const host::SystemText& systemText) {
    const std::string typeName = host::TypeNameOf(object);
    const std::string module = host.Modules().ModuleOfType(object->getGUID());
    std::vector<Property> rows{
        {"Type", typeName.empty() ? "(no factory registered)" : typeName},
        {"Type GUID", object->getGUID()},
        {"Module", module.empty() ? "(none known)" : host::InMessage(systemText, module)},
    };
    CPxNode* node = BoundNodeOf(object);
    if (!node) {
        rows.push_back(Property{"Node", "(none: the object is not bound to a node)"});
        return rows;
    }
    CString path, url, alias;
    node->GetPxPath(path);
    node->GetURL(url);
    node->GetAliasName(alias);
    rows.push_back(Property{"Node path", path.str()});
    rows.push_back(Property{"URL", url.str()});
    rows.push_back(Property{"Alias", alias.str()});
    AddValues(*node, &rows);
    return rows;
}

}  // namespace geo2d::desktop
