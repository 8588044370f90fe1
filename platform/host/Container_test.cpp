// Tests of the workspace tree: visibility carried down, children made by
// type, children and elements taken out and destroyed at once, and the
// ownership rules that keep the tree free of leaks and dangling pointers
// (the sanitizer build reports both).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTestFixture.h"
#include "platform/testing/SmallStackThread.h"
#include "vesk/Framework.h"

namespace {

using hosttest::HostFixture;
using hosttest::kElementType;
using hosttest::kLayerType;
using VESK::Container;
using VESK::Element;

// Builds small workspace trees, performs one tree operation in each test, and checks every side of
// the links that operation must keep in step: parent pointers, child and element counts, the
// managers' lists. A destroyed object cannot be questioned, so the live and destroyed counters of
// the factories show what has gone. Containers come from makeRoot() and createChild(), elements
// mostly from the elements manager, which holds them even while no container does. Each test ends
// by destroying the roots it still has, after which pointers into those trees must not be used.
class ContainerTree : public HostFixture {};

TEST_F(ContainerTree, VisibilityIsCarriedThroughEveryDescendantsOwnSetVisible) {
    std::vector<std::string> visits;
    layerFactory.visits = &visits;
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    Container* a1 = a->createChild("a1", kLayerType);
    Container* a11 = a1->createChild("a11", kLayerType);
    Container* b = root->createChild("b", kLayerType);
    // a1 is already hidden when the sweep below reaches it. The sweep must still call its
    // setVisible and go on to a11; stopping at a container whose flag does not change would leave
    // a11 visible. The clear() that follows keeps the setup out of the recorded visits.
    a1->setVisible(false, false);
    visits.clear();

    root->setVisible(false, true);
    // A parent comes before its children, children come in the order they were made, and the whole
    // subtree of a comes before b.
    EXPECT_EQ(visits, std::vector<std::string>({"root", "a", "a1", "a11", "b"}));
    for (Container* c : {root, a, a1, a11, b}) EXPECT_FALSE(c->isVisible()) << c->getName();

    a->setVisible(true, true);
    for (Container* c : {a, a1, a11}) EXPECT_TRUE(c->isVisible()) << c->getName();
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(b->isVisible());

    // With false as the second argument only the container itself changes: a1 keeps the visibility
    // it got from the sweep over a. b reports true under a hidden root, so isVisible() gives a
    // container's own flag and not the combined state of its ancestors.
    b->setVisible(true, false);
    a->setVisible(false, false);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(a1->isVisible());
    destroyRoot(root);
}

TEST_F(ContainerTree, CreateChildGoesThroughTheFactoryOfTheTypeAndJoinsTheParentsManager) {
    Container* root = makeRoot();
    Container* child = root->createChild("roads0", kLayerType);

    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getName(), "roads0");
    EXPECT_EQ(child->getGUID(), kLayerType);
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(child->getCreatorFactory(), &layerFactory);
    EXPECT_EQ(child->m_pContainerManager, layers);
    EXPECT_EQ(layers->getContainerList().at("roads0"), child);
    ASSERT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(root->getChild(0), child);
    EXPECT_EQ(root->getParent(), nullptr);
    destroyRoot(root);
    // Reaching zero shows that the child went with its root and that both were counted out by the
    // factory that made them.
    EXPECT_EQ(layerFactory.live, 0);
}

TEST_F(ContainerTree, CreateChildGivesNullWhenNothingCanMakeTheType) {
    // This factory is registered for its type yet yields no container, unlike the unknown and
    // empty types below, for which no factory is found. It is a local, and ~ContainerFactory takes
    // it out of the registry when the test ends, so no unregisterFactory() call is needed.
    hosttest::CountingContainerFactory barren(hosttest::kLayerFamily, hosttest::kOtherLayerType, true);
    containerCreator.registerFactory(&barren);
    Container* root = makeRoot();

    EXPECT_EQ(root->createChild("x", hosttest::kUnknownType), nullptr);
    EXPECT_EQ(root->createChild("x", ""), nullptr);
    EXPECT_EQ(root->createChild("x", hosttest::kOtherLayerType), nullptr);
    EXPECT_EQ(root->getChildCount(), 0u);
    // The one entry is root: a failed creation must leave nothing behind in the manager, just as
    // it adds no child.
    EXPECT_EQ(layers->getContainerList().size(), 1u);
    destroyRoot(root);
}

TEST_F(ContainerTree, RemovingAChildDestroysItsWholeSubtreeAtOnceThroughTheFactories) {
    Container* root = makeRoot();
    Container* doomed = root->createChild("doomed", kLayerType);
    Container* inner = doomed->createChild("inner", kLayerType);
    Container* kept = root->createChild("kept", kLayerType);
    // One element on each of three containers lets the counts tell how far the removal reached.
    // Taking out doomed must also take inner, e0 and e1: containers go from 4 to 2 and elements
    // from 3 to 1, leaving root, kept and e2.
    doomed->attachObject(elements->createElement("e0", kElementType));
    inner->attachObject(elements->createElement("e1", kElementType));
    kept->attachObject(elements->createElement("e2", kElementType));
    ASSERT_EQ(layerFactory.live, 4);

    root->removeAllChild(doomed, true);

    EXPECT_EQ(layerFactory.live, 2);
    EXPECT_EQ(layerFactory.destroyed, 2);
    EXPECT_EQ(elementFactory.live, 1);
    EXPECT_EQ(elements->getElementCount(), 1);
    EXPECT_EQ(elements->getElementMap().count("e2"), 1u);
    EXPECT_EQ(layers->getContainerList().size(), 2u);
    ASSERT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(root->getChild(0), kept);

    // Without a child argument the call applies to all children, so kept and e2 go while root
    // itself stays.
    root->removeAllChild(true);
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(layerFactory.live, 1);
    EXPECT_EQ(elements->getElementCount(), 0);
    EXPECT_EQ(layers->getContainerList().size(), 1u);
    destroyRoot(root);
}

// A layer that deletes itself the way the library's layers do: through its
// parent, touching nothing of itself afterwards.
TEST_F(ContainerTree, AChildMayAskItsParentToDestroyIt) {
    Container* root = makeRoot();
    Container* child = root->createChild("self", kLayerType);
    child->createChild("grandchild", kLayerType);
    // After this call both child and grandchild are dangling, so the checks go through root and
    // the factory only. The remaining live container is root.
    child->getParent()->removeAllChild(child, true);
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(layerFactory.live, 1);
    destroyRoot(root);
}

TEST_F(ContainerTree, RemovingWithoutDestroyHandsTheChildToTheCaller) {
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    Container* b = root->createChild("b", kLayerType);
    // Made straight by the factory, so it has no parent, but it does count as live.
    Container* stranger = layerFactory.createInstance("stranger");

    // A container that is not a child of root, and null, are both ignored even when destruction is
    // asked for. stranger has to survive this, since it becomes a parent further down.
    root->removeAllChild(stranger, true);
    root->removeAllChild(nullptr, true);
    EXPECT_EQ(root->getChildCount(), 2u);

    root->removeAllChild(false);
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    // root, a, b and stranger are all still alive. The removed children have lost only their
    // parent link and stay with their manager, so the caller must now destroy them or give them a
    // new parent.
    EXPECT_EQ(layerFactory.live, 4);
    EXPECT_EQ(a->m_pContainerManager, layers);

    stranger->addChild(a);
    EXPECT_EQ(a->getParent(), stranger);
    // a is left out because it now belongs to stranger and goes with it; destroying it here as
    // well would free it twice.
    for (Container* c : {b, stranger, root}) destroyRoot(c);
    EXPECT_EQ(layerFactory.live, 0);
}

TEST_F(ContainerTree, AddChildMovesAChildAndRefusesCycles) {
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    Container* a1 = a->createChild("a1", kLayerType);
    Container* b = root->createChild("b", kLayerType);

    // No removal from a is needed first: addChild() unlinks the container from its old parent, so
    // it is never in two child lists.
    b->addChild(a1);
    EXPECT_EQ(a1->getParent(), b);
    EXPECT_EQ(a->getChildCount(), 0u);
    ASSERT_EQ(b->getChildCount(), 1u);

    // All four calls must leave the tree as it was. The first would put b under its own child,
    // cutting the pair off from root in a loop that destroying root could not reach; the others
    // offer a container to itself, or null.
    a1->addChild(b);
    a1->addChild(a1);
    b->addChild(b);
    b->addChild(nullptr);
    EXPECT_EQ(b->getParent(), root);
    EXPECT_EQ(a1->getChildCount(), 0u);
    EXPECT_EQ(b->getChildCount(), 1u);
    destroyRoot(root);
    EXPECT_EQ(layerFactory.live, 0);
}

TEST_F(ContainerTree, AttachMovesAnElementAndDetachKeepsItInItsManager) {
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    Container* b = root->createChild("b", kLayerType);
    Element* e = elements->createElement("e", kElementType);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getParentContainer(), nullptr);

    a->attachObject(e);
    // An element has at most one container, so attaching it to b also takes it out of a.
    b->attachObject(e);
    EXPECT_EQ(e->getParentContainer(), b);
    EXPECT_EQ(a->getElementCount(), 0u);
    ASSERT_EQ(b->getElementCount(), 1u);

    // a no longer holds e, so this does nothing although it asks for destruction. Only the current
    // container can detach an element.
    a->detachObject(e, true);
    EXPECT_EQ(e->getParentContainer(), b);
    b->detachObject(e, false);
    EXPECT_EQ(e->getParentContainer(), nullptr);
    EXPECT_EQ(b->getElementCount(), 0u);
    EXPECT_EQ(elements->getElementCount(), 1);
    EXPECT_EQ(elementFactory.live, 1);
    // e was detached before the tree went, so destroying root does not reach it and it stays alive
    // in its manager.
    destroyRoot(root);
    EXPECT_EQ(elementFactory.live, 1);
}

TEST_F(ContainerTree, DetachWithDestroyHasTheManagerDestroyTheElementAtOnce) {
    Container* root = makeRoot();
    Element* e = elements->createElement("e", kElementType);
    Element* other = elements->createElement("other", kElementType);
    root->attachObject(e);
    root->attachObject(other);

    // Destruction runs through the manager, so its map entry and the factory's count change
    // together with the container's list. other then moves down to index 0.
    root->detachObject(e, true);

    EXPECT_EQ(elementFactory.destroyed, 1);
    EXPECT_EQ(elements->getElementCount(), 1);
    EXPECT_EQ(elements->getElementMap().count("e"), 0u);
    ASSERT_EQ(root->getElementCount(), 1u);
    EXPECT_EQ(root->getElement(0), other);
    destroyRoot(root);
    EXPECT_EQ(elementFactory.live, 0);
}

TEST_F(ContainerTree, AnElementWithoutAManagerBelongsToItsContainer) {
    Container* root = makeRoot();
    // Made with new, these two are in no manager and no factory counts them. The container has to
    // free them itself: loose on detaching with destroy, looseToo when root is destroyed.
    Element* loose = new hosttest::TestElement("loose", kElementType);
    Element* looseToo = new hosttest::TestElement("looseToo", kElementType);
    root->attachObject(loose);
    root->attachObject(looseToo);
    root->detachObject(loose, true);
    EXPECT_EQ(root->getElementCount(), 1u);
    destroyRoot(root);
}

TEST_F(ContainerTree, DestroyingATreeDirectlyTakesEverythingWithIt) {
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    a->createChild("a1", kLayerType)->attachObject(elements->createElement("e", kElementType));
    Element* direct = elements->createElement("direct", kElementType);
    root->attachObject(direct);

    // A plain delete is allowed: ~Element unlinks the element from its container and makes its
    // manager forget it, so both counts drop without a detachObject() call.
    delete direct;
    EXPECT_EQ(root->getElementCount(), 0u);
    EXPECT_EQ(elements->getElementCount(), 1);

    // The parent is not asked first, so destroying a must itself remove it from root's child list.
    // a1 and its element go along, leaving root alone in the manager.
    layerFactory.destroyInstance(a);
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(elements->getElementCount(), 0);
    EXPECT_EQ(layers->getContainerList().size(), 1u);
    destroyRoot(root);
    EXPECT_EQ(layerFactory.live, 0);
    EXPECT_TRUE(layers->getContainerList().empty());
}

TEST_F(ContainerTree, ACopyHasNoTreeOfItsOwnAndJoinsTheSourcesManager) {
    Container* root = makeRoot("source");
    root->setDisplayName("道路");
    root->setVisible(false, false);
    root->createChild("child", kLayerType);
    {
        // Names and visibility are copied; parent, children and creator factory are not. The copy
        // is on the stack, so the end of the block destroys it and removes it from the manager.
        Container copy(*root);
        EXPECT_EQ(copy.getName(), "source");
        EXPECT_EQ(copy.getDisplayName(), "道路");
        EXPECT_FALSE(copy.isVisible());
        EXPECT_EQ(copy.getParent(), nullptr);
        EXPECT_EQ(copy.getChildCount(), 0u);
        EXPECT_EQ(copy.getCreatorFactory(), nullptr);
        EXPECT_EQ(copy.m_pContainerManager, layers);
        // The manager lists containers by name and "source" is taken, so the copy is entered as
        // "source#2" while its getName() still answers "source".
        EXPECT_EQ(layers->getContainerList().at("source#2"), &copy);

        VESK::ContainerManager elsewhere("elsewhere");
        Container assigned("assigned", kLayerType);
        elsewhere.addContainer(&assigned);
        // Assignment changes managers too: the target leaves the list of elsewhere before joining
        // that of the source.
        assigned = *root;
        EXPECT_EQ(assigned.m_pContainerManager, layers);
        EXPECT_TRUE(elsewhere.getContainerList().empty());
    }
    // Only root and its child remain once both stack containers are gone.
    EXPECT_EQ(layers->getContainerList().size(), 2u);
    destroyRoot(root);
}

// A tree torn down by its destructor goes as nested destructors would take
// it: each container before its children, the last child first, each
// subtree whole before the next.
TEST_F(ContainerTree, DestroyingATreeTakesEachSubtreeWholeLastChildFirst) {
    std::vector<std::string> destroyed;
    layerFactory.destroyedNames = &destroyed;
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    a->createChild("a1", kLayerType)->createChild("a11", kLayerType);
    a->createChild("a2", kLayerType);
    root->createChild("b", kLayerType)->createChild("b1", kLayerType);
    destroyRoot(root);
    // root holds a then b, so b goes first with b1 below it. Then comes a, whose last child a2
    // precedes a1, and a11 follows its parent a1.
    EXPECT_EQ(destroyed, std::vector<std::string>({"root", "b", "b1", "a", "a2", "a1", "a11"}));
    EXPECT_EQ(layerFactory.live, 0);
    EXPECT_TRUE(layers->getContainerList().empty());
}

// A chain of 10^5 containers, each with an element, is shown, hidden, taken
// apart and destroyed on a stack that a recursion over it would overflow.
TEST_F(ContainerTree, ADeepChainIsWalkedWithoutStackInProportionToItsDepth) {
    constexpr int kDepth = 100000;
    Container* root = makeRoot();
    std::vector<Container*> chain{root};
    for (int i = 1; i <= kDepth; ++i) {
        chain.push_back(chain.back()->createChild("c" + std::to_string(i), kLayerType));
        chain.back()->attachObject(elements->createElement("e" + std::to_string(i), kElementType));
    }
    size_t announced = 0;
    bool hidden = false;
    // The lambda only records results in the variables outside it; they are checked after it
    // returns, and started is checked first because they mean nothing if it never ran.
    bool started = geo2d::test_system::RunWithSmallStack([&] {
        root->setVisible(false, true);
        hidden = true;
        for (Container* c : chain) hidden = hidden && !c->isVisible();
        struct Counter : VESK::TreeObserver {
            size_t* count;
            explicit Counter(size_t* c) : count(c) {}
            void onChildRemoving(Container*, Container*) override { ++*count; }
            void onElementDetaching(Container*, Element*) override { ++*count; }
        } counter(&announced);
        workspace.addTreeObserver(&counter);
        // The children below c50000 are c50001 to c100000, that is 50000 containers with one
        // element each, which gives 100000 announcements. The observer lives inside this lambda,
        // so it must be removed before the lambda ends; removing it before destroyRoot() also
        // keeps the rest of the teardown out of the count.
        chain[kDepth / 2]->removeAllChild(true);
        workspace.removeTreeObserver(&counter);
        destroyRoot(root);
    });
    ASSERT_TRUE(started);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(announced, 2u * (kDepth - kDepth / 2));
    EXPECT_EQ(layerFactory.live, 0);
    EXPECT_EQ(elements->getElementCount(), 0);
}

}  // namespace
