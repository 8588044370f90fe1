// The English words of the library's menu items (see CommandWords.h): one
// row per caption, its help and the kind of status line it gets.
#include "CommandWords.h"

namespace geo2d::desktop {
namespace {

enum class Action { Add, Delete, DeleteAll, Show, Hide, ShowAll, HideAll, Rename, Properties, Link, Unlink, Activate };

struct CommandRow {
    const char* caption;  // CP936, as the library publishes it
    Action action;
    const char* help;
};

// The layer's and the element's "打开" and "关闭" share their captions and
// their words.
const CommandRow kCommands[] = {
    {"打开", Action::Show, "Shows this object, and its elements unless a layer above is hidden"},
    {"关闭", Action::Hide, "Hides this object and everything below it"},
    {"添加图层", Action::Add, "Adds a layer inside this layer"},
    {"删除图层", Action::Delete, "Deletes this layer with everything in it, after asking"},
    {"属性", Action::Properties, "Shows this object's properties"},
    {"重命名", Action::Rename, "Gives this object another name (its alias)"},
    {"添加节点", Action::Add, "Adds an element to this layer"},
    {"删除节点", Action::Delete, "Deletes this element, after asking"},
    {"关联数据", Action::Link, "Links data to this object"},
    {"删除关联", Action::Unlink, "Removes the data linked to this object"},
    {"设为活动", Action::Activate, "Makes this layer the active one"},
    {"创建数据层", Action::Add, "Adds a data layer at the top of the tree"},
    {"显示所有数据层", Action::ShowAll, "Shows every layer"},
    {"隐藏所有数据层", Action::HideAll, "Hides every layer"},
    {"删除所有数据层", Action::DeleteAll, "Deletes every layer with everything in it, after asking"},
};

const CommandRow* RowOf(const std::string& caption) {
    for (const CommandRow& row : kCommands)
        if (caption == row.caption) return &row;
    return nullptr;
}

std::string KindWord(NamedObject::Kind kind) {
    switch (kind) {
    case NamedObject::Kind::Root: return "the root";
    case NamedObject::Kind::Layer: return "layer";
    case NamedObject::Kind::Element: return "element";
    }
    return "object";
}

// "layer Roads", "element p1", "the root 二维图层".
std::string Named(const NamedObject& object) { return KindWord(object.kind) + " " + object.name; }

std::string Objects(std::size_t count) { return std::to_string(count) + (count == 1 ? " object" : " objects"); }

std::string AddStatus(const PickFacts& facts) {
    if (facts.added.empty()) return "Added nothing to " + Named(facts.subject);
    std::string status = facts.added.size() == 1 ? "Added " + Named(facts.added.front())
                                                 : "Added " + Objects(facts.added.size());
    if (facts.subject.kind != NamedObject::Kind::Root) status += " to " + Named(facts.subject);
    return status;
}

std::string DeleteStatus(const PickFacts& facts) {
    if (facts.removed == 0) return "Kept " + Named(facts.subject);
    std::string status = "Deleted " + Named(facts.subject);
    if (facts.removed > 1) status += " and " + Objects(facts.removed - 1) + " below it";
    return status;
}

std::string DeleteAllStatus(const PickFacts& facts) {
    if (facts.removed == 0 && facts.removedUnshown == 0) return "Kept every layer";
    return "Deleted every layer (" + Objects(facts.removed + facts.removedUnshown) + ")";
}

// A caption the table does not know: said as the library names it.
std::string OtherStatus(const PickFacts& facts) {
    std::string status = "Ran " + facts.caption + " on " + Named(facts.subject);
    if (!facts.added.empty()) status += "; added " + Objects(facts.added.size());
    if (facts.removed) status += "; deleted " + Objects(facts.removed);
    if (facts.changed) status += "; changed " + Objects(facts.changed);
    return status;
}

std::string ActionStatus(Action action, const PickFacts& facts) {
    switch (action) {
    case Action::Add: return AddStatus(facts);
    case Action::Delete: return DeleteStatus(facts);
    case Action::DeleteAll: return DeleteAllStatus(facts);
    case Action::Show: return "Showed " + Named(facts.subject);
    case Action::Hide: return "Hid " + Named(facts.subject);
    case Action::ShowAll: return "Showed every layer";
    case Action::HideAll: return "Hid every layer";
    case Action::Rename:
        if (facts.aliasNow.empty()) return "Kept the name of " + Named(facts.subject);
        return "Renamed " + Named(facts.subject) + " to " + facts.aliasNow;
    case Action::Properties: return "Looked at the properties of " + Named(facts.subject);
    case Action::Link: return "Linked data to " + Named(facts.subject);
    case Action::Unlink: return "Removed the data linked to " + Named(facts.subject);
    case Action::Activate: return "Made " + Named(facts.subject) + " the active layer";
    }
    return OtherStatus(facts);
}

// The counts an older label ends with ("; added 1; removed 2 not shown").
bool IsCount(const std::string& clause) {
    for (const char* word : {"added ", "removed ", "changed ", "nothing changed"})
        if (clause.compare(0, std::string(word).size(), word) == 0) return true;
    return false;
}

std::string WithoutCounts(std::string label) {
    for (std::size_t at = label.rfind("; "); at != std::string::npos; at = label.rfind("; ")) {
        if (!IsCount(label.substr(at + 2))) break;
        label.erase(at);
    }
    return label;
}

}  // namespace

std::string CommandHelp(const std::string& caption) {
    const CommandRow* row = RowOf(caption);
    return row ? row->help : "";
}

std::string MoveStatus(const NamedObject& moved, const NamedObject& into, bool sameParent) {
    return "Moved " + Named(moved) + (sameParent ? " within " : " into ") + Named(into);
}

std::string PickStatus(const PickFacts& facts) {
    const CommandRow* row = RowOf(facts.caption);
    std::string status = row ? ActionStatus(row->action, facts) : OtherStatus(facts);
    if (facts.removedUnshown && !(row && row->action == Action::DeleteAll))
        status += " (with " + Objects(facts.removedUnshown) + " not shown)";
    return status;
}

std::string KeptUnshownStatus(const std::string& caption, const NamedObject& subject) {
    const CommandRow* row = RowOf(caption);
    const std::string what = row && row->action == Action::DeleteAll ? "every layer" : Named(subject);
    return "Kept " + what + ": the objects not shown below it stay";
}

std::string HistoryStatus(bool undo, const std::vector<std::string>& labels) {
    std::string status = undo ? "Undid: " : "Redid: ";
    if (labels.empty()) return status + "nothing";
    for (std::size_t i = 0; i < labels.size(); ++i) status += (i ? "; " : "") + WithoutCounts(labels[i]);
    return status;
}

}  // namespace geo2d::desktop
