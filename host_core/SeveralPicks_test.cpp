// Several picks run as one command, on a real host with an SQLite workspace:
// one batch and one history entry for them all, undone at once; a deletion
// below another one's object is left out; the library's deletion question
// answered with the answer given once, and every other question still
// asked. Texts are CP936, as the core's are.
#include "SeveralPicks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandRunner.h"
#include "SystemLibrary.h"
#include "TreeFacts.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "platform/testing/ScratchDir.h"
#include "resources/resource.h"
#include "testing/RunnerFixture.h"

namespace geo2d::host {
namespace {

class SeveralPicks : public testing::RunnerFixture {
protected:
    void Add(VESK::PluginBase* parent, const char* caption, UINT dialog, int row, const std::string& name) {
        answerer.ExpectDialog(dialog).ClickRow(row).Type(name).Ok();
        ASSERT_EQ(runner->Pick(parent, caption, {}).kind, CommandResult::Kind::Done);
    }

    // /Roads (p1, /Roads/Labels with t1), /Sat with s1, /Water.
    void Build() {
        Open({GEO2D_EXAMPLES_MODULE});
        for (const char* layer : {"Roads", "Sat", "Water"})
            Add(host->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, layer);
        Add(At("/Roads"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "p1");
        Add(At("/Roads"), "添加图层", IDD_ADDCONTAINER_DIALOG, 0, "Labels");
        Add(At("/Roads/Labels"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "t1");
        Add(At("/Sat"), "添加节点", IDD_ADDELEMENT_DIALOG, 0, "s1");
        ASSERT_TRUE(answerer.Satisfied()) << answerer.Report();
    }

    // Every object below the root, one "path:own state" each, top down.
    std::string Tree(VESK::PluginBase* object = nullptr, const std::string& path = "") {
        std::string text;
        for (VESK::PluginBase* child : ChildrenOf(object ? object : host->Root())) {
            const ObjectFacts facts = FactsOf(child, host->Index());
            const std::string at = path + "/" + facts.displayName;
            text += at + (facts.visible ? "" : " hidden") + "\n" + Tree(child, at);
        }
        return text;
    }

    std::vector<std::string> Labels() {
        std::vector<nodestore::HistoryRow> rows;
        std::string error;
        EXPECT_TRUE(undo->Rows(&rows, &error)) << error;
        std::vector<std::string> labels;
        for (const nodestore::HistoryRow& row : rows) labels.push_back(row.label);
        return labels;
    }

    CommandRunner::Hooks Labelled(const std::string& label) {
        CommandRunner::Hooks hooks;
        hooks.label = [label](const CommandChanges&) { return label; };
        return hooks;
    }
};

const char* const kBuilt = "/Roads\n/Roads/Labels\n/Roads/Labels/t1\n/Roads/p1\n/Sat\n/Sat/s1\n/Water\n";

TEST_F(SeveralPicks, HidingAndShowingSeveralIsOneCommandUndoneAtOnce) {
    Build();
    const size_t before = Labels().size();
    CommandResult hidden = runner->PickEach(
        {{At("/Roads/p1"), "关闭"}, {At("/Sat"), "关闭"}, {At("/Roads/Labels/t1"), "关闭"}}, 0, Labelled("Hide 3 objects"));
    ASSERT_EQ(hidden.kind, CommandResult::Kind::Done) << hidden.message;
    EXPECT_EQ(Tree(), "/Roads\n/Roads/Labels\n/Roads/Labels/t1 hidden\n/Roads/p1 hidden\n/Sat hidden\n/Sat/s1\n/Water\n");
    EXPECT_EQ(hidden.changes.changed.size(), 3u);
    EXPECT_TRUE(QueryVisibleElements().empty());
    ASSERT_EQ(Labels().size(), before + 1);
    EXPECT_EQ(Labels().back(), "Hide 3 objects");

    CommandResult undone = runner->Undo(1);
    ASSERT_EQ(undone.kind, CommandResult::Kind::Done) << undone.message;
    EXPECT_EQ(Tree(), kBuilt);
    ASSERT_EQ(undone.steps.size(), 1u);
    EXPECT_EQ(undone.steps[0].label, "Hide 3 objects");
    EXPECT_EQ(QueryVisibleElements().size(), 3u);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// Objects below a deleted layer go with it and are not deleted again; the
// library's question of each deletion gets the answer given once, and no
// one sees it. Undone at once, and the undo kept on reopening.
TEST_F(SeveralPicks, DeletingSeveralAnswersTheLibrarysQuestionsAndIsUndoneAtOnce) {
    Build();
    CommandResult deleted = runner->PickEach({{At("/Roads/p1"), "删除节点"},
                                              {At("/Roads"), "删除图层"},
                                              {At("/Roads/Labels"), "删除图层"},
                                              {At("/Sat/s1"), "删除节点"},
                                              {At("/Sat"), "删除图层"}},
                                             IDYES, Labelled("Delete 5 objects"));
    ASSERT_EQ(deleted.kind, CommandResult::Kind::Done) << deleted.message;
    EXPECT_EQ(Tree(), "/Water\n");
    EXPECT_EQ(deleted.changes.removed.size(), 6u);
    EXPECT_TRUE(answerer.MessageBoxes().empty());
    EXPECT_EQ(Labels().back(), "Delete 5 objects");

    ASSERT_EQ(runner->Undo(1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Tree(), kBuilt);
    Open({GEO2D_EXAMPLES_MODULE});
    EXPECT_EQ(Tree(), kBuilt);
    ASSERT_EQ(runner->Redo(1).kind, CommandResult::Kind::Done);
    EXPECT_EQ(Tree(), "/Water\n");
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

// Without an answer given, each deletion asks as the library does; with
// one, any other question and every dialog still reach the person (here
// the script): the add dialog's refusal of a missing type among them.
TEST_F(SeveralPicks, OnlyTheLibrarysDeletionQuestionIsAnsweredForThePerson) {
    Build();
    answerer.ExpectMessageBox(IDYES).WithText("确实要删除吗？");
    answerer.ExpectMessageBox(IDNO).WithText("确实要删除吗？");
    ASSERT_EQ(runner->PickEach({{At("/Sat"), "删除图层"}, {At("/Water"), "删除图层"}}, 0, {}).kind,
              CommandResult::Kind::Done);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(Tree(), "/Roads\n/Roads/Labels\n/Roads/Labels/t1\n/Roads/p1\n/Water\n");

    answerer.ExpectDialog(IDD_ADDCONTAINER_DIALOG).Type("x").Ok().Cancel();
    answerer.ExpectMessageBox(IDOK).WithCaption("提示!");
    ASSERT_EQ(runner->PickEach({{At("/Roads"), "添加图层"}, {At("/Water"), "删除图层"}}, IDYES, {}).kind,
              CommandResult::Kind::Done);
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
    EXPECT_EQ(Tree(), "/Roads\n/Roads/Labels\n/Roads/Labels/t1\n/Roads/p1\n");
    // The answerer of the command is gone with it.
    answerer.ExpectMessageBox(IDNO).WithText("确实要删除吗？");
    runner->Pick(At("/Roads"), "删除图层", {});
    EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
}

TEST_F(SeveralPicks, AnExceptionNamesThePickItCameOutOfAndNothingIsKept) {
    const std::string module = std::string(GEO2D_BROKEN_MODULE_DIR) + "/" + system::kModulePrefix +
                               "geo2d_broken_throwing_hook" + system::kModuleSuffix;
    Open({module});
    Add(host->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Good");
    Add(host->Root(), "创建数据层", IDD_ADDCONTAINER_DIALOG, 0, "Bad");
    CommandResult failed = runner->PickEach({{At("/Good"), "关闭"}, {At("/Bad"), "关联数据"}}, 0, {});
    EXPECT_EQ(failed.kind, CommandResult::Kind::Failed);
    EXPECT_EQ(failed.message.find("\"关联数据\" on #2 /Bad ["), 0u) << failed.message;
    EXPECT_EQ(Tree(), "/Good\n/Bad\n");
    EXPECT_EQ(Labels().size(), 2u);
}

TEST_F(SeveralPicks, LeftOutArePicksBelowADeletionAndRepeatedOnes) {
    Build();
    const std::vector<ObjectPick> picks = {
        {At("/Roads/Labels/t1"), "删除节点"}, {At("/Roads/p1"), "关闭"}, {At("/Roads"), "删除图层"},
        {At("/Sat"), "关闭"},                 {At("/Sat"), "关闭"},      {At("/Sat/s1"), "关闭"},
        {At("/Sat"), "删除图层"},             {host->Root(), "重命名"}};
    std::vector<std::string> left;
    for (const ObjectPick& pick : LeftAfterDeletions(picks))
        left.push_back(pick.object->getDisplayName() + " " + pick.caption);
    EXPECT_EQ(left, (std::vector<std::string>{"Roads 删除图层", "Sat 关闭", "Sat 删除图层", kRootNodeName + std::string(" 重命名")}));
}

}  // namespace
}  // namespace geo2d::host
