// Tests of an element's visibility: its own state against what a person
// sees, which also asks every container above it.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
