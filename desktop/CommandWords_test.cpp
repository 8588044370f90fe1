// The status lines' words where the workspace scenario does not reach
// them: labels kept by older programs, several objects at once, captions
// the table does not know.
#include "CommandWords.h"

#include <gtest/gtest.h>

namespace geo2d::desktop {
namespace {

using Kind = NamedObject::Kind;

PickFacts Pick(const std::string& caption, NamedObject subject, std::vector<NamedObject> added = {},
               std::size_t removed = 0, std::size_t changed = 0, std::size_t removedUnshown = 0) {
    PickFacts facts;
    facts.caption = caption;
    facts.subject = std::move(subject);
    facts.added = std::move(added);
    facts.removed = removed;
    facts.changed = changed;
    facts.removedUnshown = removedUnshown;
    return facts;
}

TEST(CommandWordsTest, AnUndoNamesTheCommandAndNotWhatTheCommandCounted) {
    struct Case {
        bool undo;
        std::vector<std::string> labels;
        std::string status;
    } cases[] = {
        {true, {"删除节点 on #3 /Roads/p1; removed 1"}, "Undid: 删除节点 on #3 /Roads/p1"},
        {true, {"删除所有数据层 on #0 /; removed 5; removed 3 not shown"}, "Undid: 删除所有数据层 on #0 /"},
        {false, {"重命名 on #1 /Roads; changed 1", "关闭 on #2 /a; b; nothing changed"},
         "Redid: 重命名 on #1 /Roads; 关闭 on #2 /a; b"},
        {true, {"Added layer Roads; and more"}, "Undid: Added layer Roads; and more"},
        {true, {}, "Undid: nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(HistoryStatus(c.undo, c.labels), c.status) << c.labels.size();
}

TEST(CommandWordsTest, PicksAreSaidInPlainWords) {
    const NamedObject roads{Kind::Layer, "Roads"}, root{Kind::Root, "二维图层"};
    struct Case {
        PickFacts facts;
        std::string status;
    } cases[] = {
        {Pick("添加节点", roads, {{Kind::Element, "p1"}}), "Added element p1 to layer Roads"},
        {Pick("创建数据层", root), "Added nothing to the root 二维图层"},
        {Pick("创建数据层", root, {{Kind::Layer, "a"}, {Kind::Layer, "b"}}), "Added 2 objects"},
        {Pick("删除图层", roads, {}, 4), "Deleted layer Roads and 3 objects below it"},
        {Pick("删除图层", roads, {}, 1, 0, 2), "Deleted layer Roads (with 2 objects not shown)"},
        {Pick("打开", roads, {}, 0, 1), "Showed layer Roads"},
        {Pick("重命名", roads), "Kept the name of layer Roads"},
        {Pick("点模式", roads, {}, 2, 1), "Ran 点模式 on layer Roads; deleted 2 objects; changed 1 object"},
    };
    for (const Case& c : cases) EXPECT_EQ(PickStatus(c.facts), c.status);
    EXPECT_EQ(CommandHelp("隐藏所有数据层"), "Hides every layer");
    EXPECT_EQ(CommandHelp("点模式"), "");
}

}  // namespace
}  // namespace geo2d::desktop
