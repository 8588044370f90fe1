// The tree that a store's rows describe: tree order from rows in any order,
// every kind of damage named with its rows, the detached nodes from which
// what is cut off can be recovered, and no recursion at any depth.
#include "platform/nodestore/StoreRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/nodestore/MemoryNodeStore.h"

namespace geo2d::nodestore::testing {
namespace {

// id, parent, order, name; counts and last orders are made to agree unless
// a case spoils them afterwards.
struct Row {
    NodeId id, parent;
    long long order;
    const char* name;
};

StoreRows MakeRows(const std::vector<Row>& table) {
    StoreRows rows;
    rows.top = 1;
    for (const Row& r : table) {
        NodeRow row;
        row.id = r.id;
        row.parent = r.parent;
        row.order = r.order;
        row.name = r.name;
        rows.nodes.push_back(row);
    }
    std::sort(rows.nodes.begin(), rows.nodes.end(), [](const NodeRow& a, const NodeRow& b) { return a.id < b.id; });
    for (NodeRow& parent : rows.nodes)
        for (const NodeRow& child : rows.nodes)
            if (child.parent == parent.id && child.id != parent.id) {
                ++parent.subCount;
                parent.lastOrder = std::max(parent.lastOrder, child.order);
            }
    return rows;
}

std::vector<NodeId> Ids(const StoreTree& tree, const std::vector<size_t>& positions) {
    std::vector<NodeId> ids;
    for (size_t at : positions) ids.push_back(tree.Rows().nodes[at].id);
    return ids;
}

std::string AllProblems(const StoreTree& tree) {
    std::string all;
    for (const std::string& problem : tree.Problems()) all += problem + "\n";
    return all;
}

TEST(StoreTree, PutsRowsInTreeOrderWhateverOrderTheyCameIn) {
    // Ids out of tree order: a node moved in the file, sub-nodes by order.
    StoreRows rows = MakeRows({{1, 0, 0, ""}, {7, 1, 2, "b"}, {3, 1, 1, "a"}, {5, 3, 9, "a2"}, {4, 3, 4, "a1"}});
    rows.values.push_back({1, 5, "k", "v", true});
    rows.values.push_back({2, 3, "k", "w", true});
    StoreTree tree(rows);
    EXPECT_EQ(AllProblems(tree), "");
    EXPECT_EQ(Ids(tree, tree.Preorder(tree.Top())), (std::vector<NodeId>{1, 3, 4, 5, 7}));
    EXPECT_EQ(tree.PathOf(tree.Find(5)), "/a/a2");
    ASSERT_NE(tree.Value(tree.Find(5), "k"), nullptr);
    EXPECT_EQ(*tree.Value(tree.Find(5), "k"), "v");
    EXPECT_EQ(tree.Value(tree.Find(4), "k"), nullptr);
    EXPECT_TRUE(tree.Detached().empty());
}

struct DamageCase {
    const char* name;
    std::vector<Row> rows;
    // Spoils what MakeRows made agree.
    void (*spoil)(StoreRows&);
    const char* problem;
    std::vector<NodeId> detached;
};

// A case is shown by its name, never as the bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamage[] = {
    {"ParentIsNoNode", {{1, 0, 0, ""}, {2, 1, 1, "a"}, {3, 42, 1, "lost"}, {4, 3, 1, "below"}}, nullptr,
     "node row 3 (\"lost\"): its parent 42 is no node", {3}},
    {"OwnParent", {{1, 0, 0, ""}, {2, 2, 1, "self"}}, nullptr, "node row 2 (\"self\") is its own parent", {2}},
    {"TwoNodeCycle", {{1, 0, 0, ""}, {5, 6, 1, "x"}, {6, 5, 1, "y"}, {7, 6, 2, "z"}}, nullptr,
     "node rows 5, 6 form a cycle of parents", {5}},
    {"LongerCycle", {{1, 0, 0, ""}, {2, 4, 1, "a"}, {3, 2, 1, "b"}, {4, 3, 1, "c"}}, nullptr,
     "form a cycle of parents", {2}},
    {"OrderNotAboveZero", {{1, 0, 0, ""}, {2, 1, 0, "zero"}}, nullptr, "node row 2 (\"zero\"): its order 0 is not above 0",
     {}},
    {"SameOrder", {{1, 0, 0, ""}, {2, 1, 3, "a"}, {3, 1, 3, "b"}}, nullptr, "have the same order 3 under", {}},
    {"BadName", {{1, 0, 0, ""}, {2, 1, 1, "a/b"}}, nullptr, "its name contains '/'", {}},
    {"CountDisagrees", {{1, 0, 0, ""}, {2, 1, 1, "a"}}, [](StoreRows& r) { r.nodes[0].subCount = 5; },
     "node row 1 (\"\"): its count of sub-nodes is 5, there are 1", {}},
    {"LastOrderBelowASubNode", {{1, 0, 0, ""}, {2, 1, 8, "a"}}, [](StoreRows& r) { r.nodes[0].lastOrder = 2; },
     "the last order it handed out is 2, below the order 8", {}},
    {"ValueOfNoNode", {{1, 0, 0, ""}}, [](StoreRows& r) { r.values.push_back({9, 77, "STATE", "visible", true}); },
     "value row 9 (\"STATE\"): its node 77 is no node", {}},
    {"NoTopNode", {{2, 0, 1, "a"}}, nullptr, "there is no top node", {2}},
};

class StoreTreeDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoreTreeDamage, IsNamedWithItsRowsAndWhatIsCutOffCanBeFound) {
    StoreRows rows = MakeRows(GetParam().rows);
    if (GetParam().spoil) GetParam().spoil(rows);
    StoreTree tree(rows);
    EXPECT_NE(AllProblems(tree).find(GetParam().problem), std::string::npos) << AllProblems(tree);
    EXPECT_EQ(Ids(tree, tree.Detached()), GetParam().detached);
    // Every node is either reached from the top or below exactly one
    // detached node, and no walk loops.
    size_t placed = tree.Top() == StoreTree::kNone ? 0 : tree.Preorder(tree.Top()).size();
    for (size_t detached : tree.Detached()) placed += tree.Preorder(detached).size();
    EXPECT_EQ(placed, rows.nodes.size());
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreTreeDamage, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// The same rows, their values placed as they come (one at a time, as a
// reading beside the host hands them over) and the value rows' reading
// problems known only at the end, make the same tree: each value with its
// node, and every problem in the same order.
TEST_P(StoreTreeDamage, IsTheSameWhenItsValuesComeOneByOne) {
    StoreRows rows = MakeRows(GetParam().rows);
    if (GetParam().spoil) GetParam().spoil(rows);
    rows.problems.push_back("node row 1: as read");
    const NodeId last = rows.nodes.back().id;
    rows.values.push_back({20, last, "k", "v", true});
    rows.values.push_back({21, rows.nodes.front().id, "k", "w", true});
    rows.values.push_back({22, last, "", "unnamed", true});
    rows.values.push_back({23, last, "bad", "", false});
    rows.values.push_back({24, last, "k2", "v2", true});
    StoreRows whole = rows;
    whole.problems.push_back("value row 23: as read");
    const StoreTree atOnce(whole);

    StoreTree coming(rows, StoreTree::Values::AsTheyCome);
    EXPECT_FALSE(coming.Finished());
    for (size_t v = 1; v <= rows.values.size(); ++v) {
        coming.PlaceValues(v);
        const ValueRow& value = rows.values[v - 1];
        EXPECT_EQ(coming.Owner(v - 1), value.sound ? coming.Find(value.node) : StoreTree::kNone);
    }
    rows.problems.push_back("value row 23: as read");
    coming.Finish();
    EXPECT_EQ(AllProblems(coming), AllProblems(atOnce));
    for (size_t node = 0; node < rows.nodes.size(); ++node)
        EXPECT_EQ(std::vector<size_t>(coming.ValuesBegin(node), coming.ValuesEnd(node)),
                  std::vector<size_t>(atOnce.ValuesBegin(node), atOnce.ValuesEnd(node)));
    EXPECT_EQ(Ids(coming, coming.Detached()), GetParam().detached);
}

// 10^5 levels: ordering, checking and walking use no recursion.
TEST(StoreTree, ADeepChainIsWalkedWithoutRecursion) {
    const NodeId depth = 100000;
    StoreRows rows;
    rows.top = 1;
    for (NodeId id = 1; id <= depth; ++id) {
        NodeRow row;
        row.id = id;
        row.parent = id - 1;
        row.order = id == 1 ? 0 : 1;
        row.name = "n";
        row.subCount = id < depth ? 1 : 0;
        row.lastOrder = row.subCount;
        rows.nodes.push_back(row);
    }
    StoreTree tree(rows);
    EXPECT_EQ(AllProblems(tree), "");
    EXPECT_EQ(tree.Preorder(tree.Top()).size(), static_cast<size_t>(depth));
    // A cycle at the bottom of the chain is found as quickly.
    rows.nodes[1].parent = depth;
    StoreTree cut(rows);
    EXPECT_EQ(cut.Detached().size(), 1u);
    EXPECT_NE(AllProblems(cut).find("99999 nodes are not reached"), std::string::npos);
}

TEST(StoreRows, WalkingAStoreGivesEveryRow) {
    MemoryNodeStore store;
    NodeId a = store.CreateSubNode(store.TopNode(), "a");
    NodeId b = store.CreateSubNode(a, "b");
    NodeId gone = store.CreateSubNode(a, "gone");
    NodeId c = store.CreateSubNode(a, "c");
    store.Remove(gone);
    store.SetValue(b, "k", "v");
    store.SetAlias(c, "alias");
    StoreRows rows;
    ASSERT_TRUE(store.ReadRows(rows, nullptr));
    StoreTree tree(rows);
    EXPECT_EQ(AllProblems(tree), "");
    EXPECT_EQ(Ids(tree, tree.Preorder(tree.Top())), (std::vector<NodeId>{store.TopNode(), a, b, c}));
    EXPECT_EQ(rows.nodes[tree.Find(c)].order, 3);
    EXPECT_EQ(rows.nodes[tree.Find(c)].alias, "alias");
    EXPECT_EQ(*tree.Value(tree.Find(b), "k"), "v");
}

}  // namespace
}  // namespace geo2d::nodestore::testing
