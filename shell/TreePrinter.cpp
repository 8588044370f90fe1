// The shell's drawings of the tree, menus and nodes; see TreePrinter.h.
#include "TreePrinter.h"

#include <vector>

#include "MenuCommands.h"
#include "TextCodec.h"
#include "WorkspaceRecord.h"
#include "pxnode/PxNode.h"

namespace geo2d::shell {

using host::ObjectIndex;
namespace {

std::string Quoted(const std::string& cp936) {
    std::string out = "\"";
    for (char c : ToShownUtf8(cp936)) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Each object's own state, as the store keeps it; one a person does not see
// because a layer above it is hidden says so after it. The drawing carries
// that from each layer to its rows, so that a line costs the same at any
// depth.
std::string ObjectLine(VESK::PluginBase* object, const ObjectIndex& index, bool hiddenAbove) {
    std::string line = "#" + std::to_string(index.IdOf(object)) + " " + ToShownUtf8(object->getDisplayName());
    std::string type = TypeNameOf(object);
    line += "  [" + ToShownUtf8(type.empty() ? object->getGUID() : type) + "]";
    line += host::IsVisibleItself(object) ? " visible" : " hidden";
    if (hiddenAbove) line += " (under a hidden layer)";
    if (CPxNode* node = BoundNodeOf(object)) {
        CString alias;
        node->GetAliasName(alias);
        if (alias.str() != object->getDisplayName()) line += "  alias " + Quoted(alias.str());
    } else {
        line += u8"  (no node: not kept in the workspace)";
    }
    return line + "\n";
}

// The branch lines of this many levels are drawn in full; deeper lines show
// their depth and the branch lines of the levels nearest to them, so that a
// line stays short however deep the tree is.
constexpr size_t kDrawnLevels = 16;

// The start of a line at the depth of `guides` (one guide per level above).
std::string Indent(const std::vector<const char*>& guides) {
    std::string out;
    size_t first = 0;
    if (guides.size() > kDrawnLevels) {
        first = guides.size() - kDrawnLevels;
        out = u8"⋯(depth " + std::to_string(guides.size() + 1) + ") ";
    }
    for (size_t i = first; i < guides.size(); ++i) out += guides[i];
    return out;
}

// The lines below `top`, in the order a recursion would draw them: a layer's
// child layers, each with everything below it, then its elements.
void DrawChildren(VESK::Container* top, const ObjectIndex& index, std::string* out) {
    struct Frame {
        VESK::Container* parent;
        size_t next;
        bool rowsHiddenAbove;  // the parent or a layer above it is hidden
    };
    std::vector<Frame> frames{{top, 0, !top->isVisible() || host::IsHiddenAbove(top)}};
    std::vector<const char*> guides;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        VESK::Container* parent = frame.parent;
        const size_t layers = parent->getChildCount(), count = layers + parent->getElementCount();
        if (frame.next >= count) {
            frames.pop_back();
            if (!guides.empty()) guides.pop_back();
            continue;
        }
        const size_t i = frame.next++;
        const bool last = i + 1 == count;
        *out += Indent(guides) + (last ? u8"└─ " : u8"├─ ");
        const bool hiddenAbove = frame.rowsHiddenAbove;
        if (i >= layers) {
            *out += u8"• " + ObjectLine(parent->getElement(i - layers), index, hiddenAbove);
            continue;
        }
        VESK::Container* child = parent->getChild(i);
        *out += ObjectLine(child, index, hiddenAbove);
        guides.push_back(last ? "   " : u8"│  ");
        frames.push_back({child, 0, hiddenAbove || !child->isVisible()});
    }
}

}  // namespace

// The core's label, for the terminal.
std::string Label(VESK::PluginBase* object, const ObjectIndex& index) {
    return ToShownUtf8(host::ShortLabel(object, index));
}

std::string DrawTree(VESK::Container* root, const ObjectIndex& index) {
    std::string out = ObjectLine(root, index, host::IsHiddenAbove(root));
    DrawChildren(root, index, &out);
    return out;
}

std::string DrawMenu(VESK::PluginBase* object, const ObjectIndex& index) {
    const std::vector<host::MenuEntry> entries = host::MenuOf(object);
    std::string out = u8"menu of " + Label(object, index) + ":\n";
    int number = 0;
    for (const host::MenuEntry& entry : entries) {
        if (entry.separator) {
            out += u8"     ────────────\n";
            continue;
        }
        std::string number_text = std::to_string(++number);
        out += std::string(3 - (number_text.size() < 3 ? number_text.size() : 3), ' ') + number_text + "  " +
               ToUtf8(entry.caption) + "\n";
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
