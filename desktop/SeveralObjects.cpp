// The desktop's several selected objects; see SeveralObjects.h.
#include "SeveralObjects.h"

#include "UnshownText.h"

namespace geo2d::desktop {
namespace {

// The library's captions (plain literals are CP936 at run time).
const std::vector<std::string>& ShowItems() {
    static const std::vector<std::string> items = {"打开"};
    return items;
}
const std::vector<std::string>& HideItems() {
    static const std::vector<std::string> items = {"关闭"};
    return items;
}
const std::vector<std::string>& DeleteItems() {
    // An object's own menu may name its deletion either way, so both captions stand for the one
    // action.
    static const std::vector<std::string> items = {"删除图层", "删除节点"};
    return items;
}

// Only 1 takes the singular: 1 gives "1 object", while 0 and 3 give "0 objects" and "3 objects".
std::string Objects(std::size_t count) { return std::to_string(count) + (count == 1 ? " object" : " objects"); }

}  // namespace

// Searches the same lists that ItemsOf hands out, so a caption added to one of them is recognised
// here with no further change. The comparison is byte for byte: the caption must come in CP936, as
// the lists hold it.
GroupAction ActionOf(const std::string& caption) {
    for (GroupAction action : {GroupAction::Show, GroupAction::Hide, GroupAction::Delete})
        for (const std::string& item : ItemsOf(action))
            if (item == caption) return action;
    return GroupAction::None;
}

const std::vector<std::string>& ItemsOf(GroupAction action) {
    // Static because the function answers by reference; a local list would be gone on return.
    static const std::vector<std::string> none;
    switch (action) {
    case GroupAction::Show: return ShowItems();
    case GroupAction::Hide: return HideItems();
    case GroupAction::Delete: return DeleteItems();
    default: return none;
    }
}

std::string GroupLabel(GroupAction action, std::size_t count) {
    // Whatever is neither Show nor Hide is worded as a deletion, None included, so callers pass a
    // real action.
    const char* verb = action == GroupAction::Show ? "Showed " : action == GroupAction::Hide ? "Hid " : "Deleted ";
    return verb + Objects(count);
}

std::string GroupKeptStatus(std::size_t count) { return "Kept the " + Objects(count) + " selected"; }

std::string GroupDeletionQuestion(std::size_t count, const std::vector<UnshownObjects>& unshown) {
    std::string question = "Delete the " + Objects(count) + " selected, each with everything below it?";
    // The objects not shown get a paragraph of their own after a blank line.
    if (!unshown.empty()) question += "\n\n" + UnshownDeletionQuestion(unshown);
    return question;
}

}  // namespace geo2d::desktop
