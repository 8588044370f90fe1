// The shell's drawings of the tree, menus and nodes; see TreePrinter.h.
#include "TreePrinter.h"

#include "TextCodec.h"
#include "WorkspaceRecord.h"
#include "pxnode/PxNode.h"

namespace geo2d::shell {
namespace {

std::string Quoted(const std::string& cp936) {
    std::string out = "\"";
    for (char c : ToUtf8(cp936)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool Visible(VESK::PluginBase* object) {
    if (auto* container = dynamic_cast<VESK::Container*>(object)) return container->isVisible();
    if (auto* element = dynamic_cast<VESK::Element*>(object)) return element->isVisible();
    return true;
}

std::string ObjectLine(VESK::PluginBase* object, const ObjectIndex& index) {
    std::string line = "#" + std::to_string(index.IdOf(object)) + " " + ToUtf8(object->getDisplayName());
    std::string type = TypeNameOf(object);
    line += "  [" + ToUtf8(type.empty() ? object->getGUID() : type) + "]";
    line += Visible(object) ? " visible" : " hidden";
    if (CPxNode* node = BoundNodeOf(object)) {
        CString alias;
        node->GetAliasName(alias);
        if (alias.str() != object->getDisplayName()) line += "  alias " + Quoted(alias.str());
    } else {
        line += u8"  (no node: not kept in the workspace)";
    }
    return line + "\n";
}

void DrawChildren(VESK::Container* parent, const ObjectIndex& index, const std::string& indent, std::string* out) {
    size_t layers = parent->getChildCount(), elements = parent->getElementCount();
    for (size_t i = 0; i < layers + elements; ++i) {
        bool last = i + 1 == layers + elements;
        *out += indent + (last ? u8"└─ " : u8"├─ ");
        if (i < layers) {
            VESK::Container* child = parent->getChild(i);
            *out += ObjectLine(child, index);
            DrawChildren(child, index, indent + (last ? "   " : u8"│  "), out);
        } else {
            *out += u8"• " + ObjectLine(parent->getElement(i - layers), index);
        }
    }
}

}  // namespace

std::string TypeNameOf(VESK::PluginBase* object) {
    const std::string& guid = object->getGUID();
    if (dynamic_cast<VESK::Container*>(object)) {
        auto* creator = VESK::ContainerCreator::getSingletonPtr();
        if (VESK::ContainerFactory* factory = creator ? creator->getFactory(guid) : nullptr)
            return factory->getContainerFunction().typeName;
    } else {
        auto* creator = VESK::ElementCreator::getSingletonPtr();
        if (VESK::ElementFactory* factory = creator ? creator->getFactory(guid) : nullptr)
            return factory->getContainerFunction().typeName;
    }
    return std::string();
}

std::string Label(VESK::PluginBase* object, const ObjectIndex& index) {
    return "#" + std::to_string(index.IdOf(object)) + " " + ToUtf8(ObjectIndex::PathOf(object));
}

std::string DrawTree(VESK::Container* root, const ObjectIndex& index) {
    std::string out = ObjectLine(root, index);
    DrawChildren(root, index, "", &out);
    return out;
}

std::string DrawMenu(VESK::PluginBase* object, const ObjectIndex& index) {
    // The layers append to the group without emptying it, so the host
    // empties it before every fill; the element empties it itself as well.
    object->unRegisterFunctions();
    object->registerFunctions();
    VESK::FunctionItemGroup* group = object->getRootItem();
    std::string out = u8"menu of " + Label(object, index) + ":\n";
    int number = 0;
    for (size_t i = 0; i < group->getItemCount(); ++i) {
        const VESK::FunctionItem& item = group->getItem(i);
        if (item.getKind() == VESK::FUNCTION_ITEM_SEPARATOR) {
            out += u8"     ────────────\n";
            continue;
        }
        std::string number_text = std::to_string(++number);
        out += std::string(3 - (number_text.size() < 3 ? number_text.size() : 3), ' ') + number_text + "  " +
               ToUtf8(item.getName()) + "\n";
    }
    return out;
}

std::string DrawNode(VESK::PluginBase* object, const ObjectIndex& index) {
    std::string out = u8"node of " + Label(object, index) + ":\n";
    CPxNode* node = BoundNodeOf(object);
    if (!node) return out + u8"  (none: the object is not bound to a node)\n";
    CString path, url, alias, names;
    node->GetPxPath(path);
    node->GetURL(url);
    node->GetAliasName(alias);
    out += u8"  path   " + Quoted(path.str()) + "\n";
    out += u8"  url    " + Quoted(url.str()) + "\n";
    out += u8"  alias  " + Quoted(alias.str()) + "\n";
    node->GetValueNames(names);
    const std::string& all = names.str();
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        std::string key = all.substr(at, end - at);
        CString value;
        node->GetValue(key.c_str(), value);
        out += "  value  " + Quoted(key) + " = " + Quoted(value.str()) + "\n";
        at = end + 1;
    }
    out += u8"  sub-nodes " + std::to_string(node->GetSubNodeNum(1)) + "\n";
    return out;
}

}  // namespace geo2d::shell
