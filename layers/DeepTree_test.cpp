// The whole-tree commands of the library on a chain of 10^5 layers, run on
// a stack that a recursion over the chain would overflow: hiding and showing
// all data layers, hiding one layer with everything below it, deleting a
// layer in the middle, deleting all data layers, and the tear-down of a
// deep tree. The chain's layers have no store nodes, so the walks cost what
// the tree costs.
#include <gtest/gtest.h>

#include <vector>

#include "layers/TreeGrowthTestHost.h"
#include "platform/testing/SmallStackThread.h"
#include "plugin/Geo2DConstants.h"

namespace {

using growth_test::TreeGrowthTestHost;

TEST(DeepTreeTest, WholeTreeCommandsNeedNoStackInProportionToTheDepth) {
    constexpr size_t kDepth = 100000;
    TreeGrowthTestHost host;
    std::vector<VESK::Container*> chain{host.root};
    for (size_t i = 0; i < kDepth; ++i)
        chain.push_back(chain.back()->createChild("layer" + std::to_string(i), growth_test::GUID_CHILD_LAYER));
    ASSERT_NE(chain.back(), nullptr);
    auto visibleCount = [&chain](size_t from, size_t to) {
        size_t visible = 0;
        for (size_t i = from; i < to; ++i) visible += chain[i]->isVisible() ? 1 : 0;
        return visible;
    };
    size_t hidden = 0, shown = 0, partlyHidden = 0, leftAfterCut = 0;
    // The deletions are asked for without the question: a real message box
    // needs more stack than the walks do.
    ASSERT_TRUE(geo2d::test_system::RunWithSmallStack([&] {
        host.root->onExecute(FUNC_HIDE_ALL_LAYERS, 0, 0);
        hidden = chain.size() - visibleCount(0, chain.size());
        host.root->onExecute(FUNC_SHOW_ALL_LAYERS, 0, 0);
        shown = visibleCount(0, chain.size());
        chain[kDepth / 4]->onExecute(FUNC_LAYER_CLOSE, 0, 0);
        partlyHidden = visibleCount(0, chain.size());
        static_cast<VESK::CGeo2DBaseLayer*>(chain[kDepth / 2])->DelLayer(0);
        leftAfterCut = host.layerFactory.made - host.layerFactory.destroyed;
        host.root->DelLayer(0);
    }));
    EXPECT_EQ(hidden, kDepth + 1);
    EXPECT_EQ(shown, kDepth + 1);
    EXPECT_EQ(partlyHidden, kDepth / 4);
    EXPECT_EQ(leftAfterCut, kDepth / 2 - 1);
    EXPECT_EQ(host.root->getChildCount(), 0u);
    EXPECT_EQ(host.layerFactory.made, host.layerFactory.destroyed);
}

// The host destroying a root with a deep tree below it (the end of a
// session) needs no more stack either.
TEST(DeepTreeTest, TearingDownADeepTreeNeedsNoStackInProportionToTheDepth) {
    constexpr size_t kDepth = 100000;
    TreeGrowthTestHost host;
    VESK::Container* last = host.root;
    for (size_t i = 0; i < kDepth; ++i) last = last->createChild("layer" + std::to_string(i), growth_test::GUID_CHILD_LAYER);
    ASSERT_TRUE(geo2d::test_system::RunWithSmallStack([&] {
        host.rootFactory.destroyInstance(host.root);
        host.root = nullptr;
    }));
    EXPECT_EQ(host.layerFactory.made, host.layerFactory.destroyed);
}

}  // namespace
