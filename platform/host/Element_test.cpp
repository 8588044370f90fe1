// Tests of an element's visibility: its own state against what a person
// sees, which also asks every container above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTestFixture.h"
#include "vesk/Framework.h"

namespace {

using hosttest::HostFixture;
using hosttest::kLayerType;
using VESK::Container;
using VESK::Element;

class ElementVisibility : public HostFixture {};

// root > a > a1, the element under a1; each case hides some of them. The
// hidden containers are hidden without carrying it down, so that each
// level is tried on its own.
TEST_F(ElementVisibility, IsVisibleOnlyWhenItAndEveryContainerAboveItAreShown) {
    struct Case {
        const char* what;
        bool element, root, a, a1;
        bool seen;
    };
    const Case cases[] = {
        {"all shown", true, true, true, true, true},
        {"the element hidden itself", false, true, true, true, false},
        {"its own layer hidden", true, true, true, false, false},
        {"a layer two above hidden", true, true, false, true, false},
        {"the root hidden", true, false, true, true, false},
        {"hidden itself and above", false, false, false, false, false},
    };
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    Container* a1 = a->createChild("a1", kLayerType);
    auto* element = new Element("e", "{E}");
    a1->attachObject(element);
    for (const Case& c : cases) {
        element->setVisible(c.element);
        root->setVisible(c.root, false);
        a->setVisible(c.a, false);
        a1->setVisible(c.a1, false);
        EXPECT_EQ(element->isVisible(), c.seen) << c.what;
        EXPECT_EQ(element->isVisibleItself(), c.element) << c.what;
    }
    destroyRoot(root);
}

// Moving an element under a hidden layer hides it from the person; one
// with no container answers its own state.
TEST_F(ElementVisibility, FollowsTheContainerItIsAttachedTo) {
    Container* root = makeRoot();
    Container* shown = root->createChild("shown", kLayerType);
    Container* hidden = root->createChild("hidden", kLayerType);
    hidden->setVisible(false, false);
    auto* element = new Element("e", "{E}");
    EXPECT_TRUE(element->isVisible());
    hidden->attachObject(element);
    EXPECT_FALSE(element->isVisible());
    shown->attachObject(element);
    EXPECT_TRUE(element->isVisible());
    destroyRoot(root);
}

// The answers the containers keep follow every move and removal of a
// layer above, and a state changed anywhere along a deep chain.
TEST_F(ElementVisibility, FollowsLayersMovedAndTakenOutAbove) {
    Container* root = makeRoot();
    Container* hidden = root->createChild("hidden", kLayerType);
    Container* shown = root->createChild("shown", kLayerType);
    Container* inner = shown->createChild("inner", kLayerType);
    hidden->setVisible(false, false);
    auto* element = new Element("e", "{E}");
    inner->attachObject(element);
    EXPECT_TRUE(element->isVisible());
    hidden->addChild(inner);
    EXPECT_FALSE(element->isVisible());
    EXPECT_FALSE(inner->isShownWithAncestors());
    hidden->removeAllChild(inner, false);
    EXPECT_TRUE(element->isVisible()) << "taken out, nothing above it is hidden";
    shown->addChild(inner);
    root->setVisible(false, false);
    EXPECT_FALSE(element->isVisible());
    root->setVisible(true, false);
    EXPECT_TRUE(element->isVisible());
    destroyRoot(root);
}

TEST_F(ElementVisibility, AnswersAlongADeepChainFollowEachChange) {
    constexpr int kDepth = 100000, kEvery = 1000;
    Container* root = makeRoot();
    std::vector<Container*> chain{root};
    std::vector<Element*> elements;
    for (int level = 1; level <= kDepth; ++level) {
        chain.push_back(chain.back()->createChild("c" + std::to_string(level), kLayerType));
        if (level % kEvery != 0) continue;
        elements.push_back(new Element("e", "{E}"));
        chain.back()->attachObject(elements.back());
    }
    auto seen = [&] {
        int count = 0;
        for (Element* element : elements) count += element->isVisible() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(seen(), kDepth / kEvery);
    chain[kDepth / 2]->setVisible(false, false);
    // Those above the hidden layer only: the one attached to it is hidden.
    EXPECT_EQ(seen(), kDepth / kEvery / 2 - 1);
    chain[kDepth / 4]->setVisible(false, false);
    EXPECT_EQ(seen(), kDepth / kEvery / 4 - 1);
    chain[kDepth / 2]->setVisible(true, false);
    chain[kDepth / 4]->setVisible(true, false);
    EXPECT_EQ(seen(), kDepth / kEvery);
    destroyRoot(root);
}

}  // namespace
