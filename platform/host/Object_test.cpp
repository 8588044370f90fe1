// Tests of objects and their menus: the order and kinds of items, emptying
// and copying groups, and the menu command numbers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vesk/Framework.h"

namespace {

using VESK::FunctionItem;
using VESK::FunctionItemGroup;
using VESK::FunctionItemManager;
using VESK::FunctionItemType;

using Menu = std::vector<std::pair<FunctionItemType, std::string>>;

// Reads one level only: a sub-group shows up as a single entry of its kind and name, and its own
// items have to be read by a separate call.
Menu itemsOf(const FunctionItemGroup& group) {
    Menu items;
    for (size_t i = 0; i < group.getItemCount(); ++i)
        items.emplace_back(group.getItem(i).getKind(), group.getItem(i).getName());
    return items;
}

// Repeats a command name and has two separators with empty names, so a group that merged equal
// items or looked them up by name would fail.
const Menu kLayerLikeMenu = {{VESK::FUNCTION_ITEM_COMMAND, "打开"},
                             {VESK::FUNCTION_ITEM_COMMAND, "关闭"},
                             {VESK::FUNCTION_ITEM_SEPARATOR, ""},
                             {VESK::FUNCTION_ITEM_COMMAND, "添加图层"},
                             {VESK::FUNCTION_ITEM_SEPARATOR, ""},
                             {VESK::FUNCTION_ITEM_COMMAND, "打开"}};

// Appends to what the group already holds. A group entry in the menu would be added empty, since
// the returned item is not used.
void fill(FunctionItemGroup& group, const Menu& menu) {
    for (const auto& item : menu) group.appendItem(item.first, item.second);
}

TEST(FunctionItemGroup, KeepsItemsAndKindsInTheOrderAppended) {
    FunctionItemGroup group;
    fill(group, kLayerLikeMenu);
    EXPECT_EQ(itemsOf(group), kLayerLikeMenu);
}

TEST(FunctionItemGroup, RemoveAllItemsEmptiesSoTheMenuCanBePublishedAfresh) {
    FunctionItemGroup group;
    fill(group, kLayerLikeMenu);
    FunctionItemGroup* asBase = &group;
    asBase->removeAllItems();
    EXPECT_EQ(group.getItemCount(), 0u);

    // Starts from an empty group: had the six old items stayed, they would come before this one.
    fill(group, {{VESK::FUNCTION_ITEM_COMMAND, "重命名"}});
    EXPECT_EQ(itemsOf(group), Menu({{VESK::FUNCTION_ITEM_COMMAND, "重命名"}}));
}

TEST(FunctionItemGroup, GroupItemsCanBeFilledAndCopiesAreDeep) {
    FunctionItemGroup root;
    root.appendItem(VESK::FUNCTION_ITEM_COMMAND, "a");
    // appendItem returns the base type, but for the group kind it makes a real FunctionItemGroup,
    // so the cast succeeds. The root owns the item; the pointer is only borrowed.
    auto* sub = dynamic_cast<FunctionItemGroup*>(root.appendItem(VESK::FUNCTION_ITEM_GROUP, "sub"));
    ASSERT_NE(sub, nullptr);
    sub->appendItem(VESK::FUNCTION_ITEM_COMMAND, "b");

    FunctionItemGroup copy(root);
    FunctionItemGroup assigned;
    // Assignment must replace this item, not add to it.
    assigned.appendItem(VESK::FUNCTION_ITEM_COMMAND, "old");
    assigned = root;
    // Destroys the original sub-group, so the checks below pass only if both copies own items of
    // their own.
    root.removeAllItems();

    for (const FunctionItemGroup* g : {&copy, &assigned}) {
        EXPECT_EQ(itemsOf(*g), Menu({{VESK::FUNCTION_ITEM_COMMAND, "a"}, {VESK::FUNCTION_ITEM_GROUP, "sub"}}));
        // The cast fails if copying cut the sub-group down to a plain FunctionItem; copyItem looks
        // at the real type to prevent that.
        const auto* copiedSub = dynamic_cast<const FunctionItemGroup*>(&g->getItem(1));
        ASSERT_NE(copiedSub, nullptr);
        // Only the address is compared; the item sub pointed to is already gone.
        EXPECT_NE(copiedSub, sub);
        EXPECT_EQ(itemsOf(*copiedSub), Menu({{VESK::FUNCTION_ITEM_COMMAND, "b"}}));
    }
}

TEST(FunctionItemGroup, AssigningOneOfItsOwnSubGroupsKeepsThatSubGroupsItems) {
    FunctionItemGroup root;
    auto* sub = dynamic_cast<FunctionItemGroup*>(root.appendItem(VESK::FUNCTION_ITEM_GROUP, "sub"));
    ASSERT_NE(sub, nullptr);
    sub->appendItem(VESK::FUNCTION_ITEM_COMMAND, "inner");
    // The source is owned by the target and is destroyed by the assignment. It works because
    // operator= copies the items and the name before it lets the old items go.
    root = *sub;
    EXPECT_EQ(itemsOf(root), Menu({{VESK::FUNCTION_ITEM_COMMAND, "inner"}}));
    EXPECT_EQ(root.getName(), "sub");
}

TEST(FunctionItemManager, OwnsOneRootGroupAndCountsMenuNumbersFromOne) {
    FunctionItemManager menu;
    FunctionItemGroup* root = menu.getRootItem();
    ASSERT_NE(root, nullptr);
    // The root is a member of the manager, so its address stays the same from call to call.
    EXPECT_EQ(menu.getRootItem(), root);
    EXPECT_EQ(menu.getHMenu(), nullptr);

    EXPECT_EQ(menu._getNextMenuUINT(), 1u);
    EXPECT_EQ(menu._getNextMenuUINT(), 2u);

    fill(*root, kLayerLikeMenu);
    // Empties the root but keeps the group itself and the counter, so the next number is 3 and
    // numbers already given out are not used again.
    menu.unRegisterFunctions();
    EXPECT_EQ(root->getItemCount(), 0u);
    EXPECT_EQ(menu._getNextMenuUINT(), 3u);
}

TEST(Object, AnswersItsNameGuidAndTheLastClassNameSet) {
    VESK::PluginBase object("layer7", "{AAAA}");
    object.setClassName("{CLASS}");
    // The class name may equal the GUID. Both then share one stored text, and setting the class
    // name leaves the GUID unchanged.
    object.setClassName("{AAAA}");
    object.setDescription("数据层");

    EXPECT_EQ(object.getName(), "layer7");
    EXPECT_EQ(object.getGUID(), "{AAAA}");
    EXPECT_EQ(object.getClassName(), "{AAAA}");
    EXPECT_EQ(object.getDescription(), "数据层");
    // The display name starts empty and does not fall back to the object's name.
    EXPECT_EQ(object.getDisplayName(), "");
    // A changed display name is also passed on to the tree observers; setting the same one again
    // returns before that.
    object.setDisplayName("道路");
    EXPECT_EQ(object.getDisplayName(), "道路");
}

}  // namespace
