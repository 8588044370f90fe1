// Tests of the container and element managers: names and their counts, the
// active container, and managers that go before or after their objects.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostTestFixture.h"
#include "vesk/Framework.h"

namespace {

using hosttest::HostFixture;
using hosttest::kElementType;
using hosttest::kLayerType;
using VESK::Container;
using VESK::ContainerManager;
using VESK::Element;
using VESK::ElementManager;

// The managers' maps sort by plain string comparison, so "a" comes before "a#2", and "a#2" before
// "b".
template <class Map>
std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

// The second "a" finds its name taken and gets a#2; the third tries a and a#2 before a#3 is free.
// Only the key gets the number, the container's name stays as it was.
TEST(ContainerManagerNames, DuplicatesAreKeptUnderTheFirstFreeNumber) {
    ContainerManager manager("m");
    // The manager only borrows containers, so the test owns them here. Declared after the manager,
    // they are destroyed before it.
    std::vector<std::unique_ptr<Container>> held;
    for (const char* name : {"a", "a", "b", "a"}) {
        held.push_back(std::make_unique<Container>(name, kLayerType));
        manager.addContainer(held.back().get());
    }
    EXPECT_EQ(keysOf(manager.getContainerList()), std::vector<std::string>({"a", "a#2", "a#3", "b"}));
    EXPECT_EQ(manager.getContainerList().at("a#3"), held[3].get());

    // Destroying a container frees its key, so the next "a" fills the gap at a#2 and does not go
    // on to a#4.
    held[1].reset();
    held.push_back(std::make_unique<Container>("a", kLayerType));
    manager.addContainer(held.back().get());
    // Adding a container the manager already holds returns early. Without that check it would gain
    // a second entry under a#4 and the size below would be 5.
    manager.addContainer(held.back().get());
    EXPECT_EQ(manager.getContainerList().at("a#2"), held.back().get());
    EXPECT_EQ(manager.getContainerList().size(), 4u);
}

// Containers come and go in every order, some under numbered names of
// their own; each new one takes the first free key all the same.
TEST(ContainerManagerNames, KeysFreedByLeavingContainersAreTakenFirst) {
    struct Step {
        const char* leaves;  // null: a container of that name comes
        const char* comes;
        const char* key;
    };
    const Step steps[] = {
        {nullptr, "a", "a"},       {nullptr, "a", "a#2"},     {nullptr, "a", "a#3"},   {nullptr, "a", "a#4"},
        {"a#3", nullptr, nullptr}, {"a#2", nullptr, nullptr}, {nullptr, "a", "a#2"},   {nullptr, "a#3", "a#3"},
        {nullptr, "a", "a#5"},     {"a", nullptr, nullptr},   {nullptr, "a", "a"},     {nullptr, "a#2", "a#2#2"},
        {"a#2", nullptr, nullptr}, {nullptr, "a", "a#2"},     {nullptr, "a", "a#6"},
    };
    ContainerManager manager("m");
    std::map<std::string, std::unique_ptr<Container>> byKey;
    for (const Step& step : steps) {
        if (step.leaves) {
            ASSERT_EQ(byKey.count(step.leaves), 1u) << step.leaves;
            manager.removeContainer(byKey[step.leaves].get());
            byKey.erase(step.leaves);
            continue;
        }
        auto container = std::make_unique<Container>(step.comes, kLayerType);
        manager.addContainer(container.get());
        ASSERT_EQ(manager.getContainerList().count(step.key), 1u) << step.key;
        EXPECT_EQ(manager.getContainerList().at(step.key), container.get());
        byKey[step.key] = std::move(container);
    }
    EXPECT_EQ(manager.getContainerList().size(), byKey.size());
}

TEST(ContainerManagerNames, AddingMovesAContainerFromItsFormerManager) {
    ContainerManager first("first"), second("second");
    Container c("c", kLayerType);
    first.addContainer(&c);
    // Made active first, so the move is seen to clear the former manager's active container too:
    // addContainer calls removeContainer on that manager.
    first.setActiveContainer(&c);
    second.addContainer(&c);

    EXPECT_EQ(c.m_pContainerManager, &second);
    EXPECT_TRUE(first.getContainerList().empty());
    EXPECT_EQ(first.getActiveContainer(), nullptr);
    second.removeContainer(&c);
    EXPECT_EQ(c.m_pContainerManager, nullptr);
    EXPECT_TRUE(second.getContainerList().empty());
}

TEST(ContainerManagerActive, IsClearedWhenTheActiveContainerLeaves) {
    ContainerManager manager("m");
    auto a = std::make_unique<Container>("a", kLayerType);
    Container b("b", kLayerType);
    manager.addContainer(a.get());

    manager.setActiveContainer(a.get());
    EXPECT_EQ(manager.getActiveContainer(), a.get());
    // The container is destroyed without being removed first; the manager must still drop it as
    // the active one.
    a.reset();
    EXPECT_EQ(manager.getActiveContainer(), nullptr);

    // b was not added before. setActiveContainer adds it first, which keeps the rule that an
    // active container is one the manager holds.
    manager.setActiveContainer(&b);
    EXPECT_EQ(manager.getActiveContainer(), &b);
    EXPECT_EQ(b.m_pContainerManager, &manager);
    manager.removeContainer(&b);
    EXPECT_EQ(manager.getActiveContainer(), nullptr);

    manager.addContainer(&b);
    manager.setActiveContainer(&b);
    // Null clears only the active pointer; b stays in the manager.
    manager.setActiveContainer(nullptr);
    EXPECT_EQ(manager.getActiveContainer(), nullptr);
}

TEST(ContainerManagerLifetime, AManagerThatGoesFirstLeavesNoDanglingPointer) {
    Container a("a", kLayerType);
    auto manager = std::make_unique<ContainerManager>("m");
    manager->addContainer(&a);
    // The copy names the same manager as the original, so both pointers have to be cleared when
    // that manager goes.
    Container copy(a);
    EXPECT_EQ(copy.m_pContainerManager, manager.get());

    manager.reset();

    EXPECT_EQ(a.m_pContainerManager, nullptr);
    EXPECT_EQ(copy.m_pContainerManager, nullptr);
}

class ElementManagerTest : public HostFixture {};

TEST_F(ElementManagerTest, CreatesThroughTheFactoryOfTheTypeAndCountsWhatItHolds) {
    Element* first = elements->createElement("node0", kElementType);
    // The same name again makes a second element with its own key, node0#2, and not a handle to
    // the first.
    Element* second = elements->createElement("node0", kElementType);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getGUID(), kElementType);
    EXPECT_EQ(first->getElementManager(), elements);
    EXPECT_EQ(first->getCreatorFactory(), &elementFactory);
    EXPECT_EQ(keysOf(elements->getElementMap()), std::vector<std::string>({"node0", "node0#2"}));
    EXPECT_EQ(elements->getElementCount(), 2);

    EXPECT_EQ(elements->createElement("x", hosttest::kUnknownType), nullptr);
    // This type is registered, but only with the container registry. createElement asks the
    // element registry alone, so it finds no factory.
    EXPECT_EQ(elements->createElement("x", hosttest::kLayerType), nullptr);
    EXPECT_EQ(elements->getElementCount(), 2);

    elements->destroyElement(first);
    EXPECT_EQ(elements->getElementCount(), 1);
    EXPECT_EQ(elementFactory.destroyed, 1);
    // The remaining element keeps its key when node0 becomes free; keys are not renumbered.
    EXPECT_EQ(elements->getElementMap().at("node0#2"), second);
}

// An element destroyed, or taken over by another manager, frees its key.
TEST_F(ElementManagerTest, KeysOfElementsThatLeaveAreTakenFirst) {
    std::vector<Element*> made;
    for (int i = 0; i < 4; ++i) made.push_back(elements->createElement("p", kElementType));
    ElementManager other("other");
    elements->destroyElement(made[2]);
    other.addElement(made[1]);
    EXPECT_EQ(keysOf(elements->getElementMap()), std::vector<std::string>({"p", "p#4"}));

    Element* again = elements->createElement("p", kElementType);
    Element* next = elements->createElement("p", kElementType);
    Element* last = elements->createElement("p", kElementType);
    EXPECT_EQ(elements->getElementMap().at("p#2"), again);
    EXPECT_EQ(elements->getElementMap().at("p#3"), next);
    EXPECT_EQ(elements->getElementMap().at("p#5"), last);
}

TEST_F(ElementManagerTest, IgnoresElementsItDoesNotHold) {
    ElementManager other("other");
    // Made by plain new with no creator factory set. The manager that holds it owns it, so the
    // test does not delete it.
    Element* theirs = new hosttest::TestElement("theirs", kElementType);
    other.addElement(theirs);
    // The element names another manager, so destroyElement returns before touching it.
    elements->destroyElement(theirs);
    elements->destroyElement(nullptr);
    EXPECT_EQ(other.getElementCount(), 1);

    // Moving goes through the former manager's forget, which drops the entry without destroying
    // the element.
    elements->addElement(theirs);
    EXPECT_EQ(other.getElementCount(), 0);
    EXPECT_EQ(theirs->getElementManager(), elements);
    EXPECT_EQ(elements->getElementCount(), 1);
}

TEST(ElementManagerAlone, WithoutARegistryCreatesNothing) {
    // A plain TEST, because HostFixture would build a registry. The assertion stops the test if
    // one exists, as the null result below would then prove little.
    ASSERT_EQ(VESK::ElementCreator::getSingletonPtr(), nullptr);
    ElementManager lonely("lonely");
    EXPECT_EQ(lonely.createElement("e", kElementType), nullptr);
    EXPECT_EQ(lonely.getElementCount(), 0);
}

TEST_F(ElementManagerTest, AManagerThatGoesFirstDetachesAndDestroysItsElements) {
    Container* root = makeRoot();
    auto manager = std::make_unique<ElementManager>("own");
    // This manager is separate from the workspace's, but it finds the same factory through the
    // registry, so elementFactory counts its elements too.
    Element* e = manager->createElement("e", kElementType);
    root->attachObject(e);
    // The root now holds elements of two managers, and only the one owned by "own" may leave with
    // it.
    root->attachObject(elements->createElement("kept", kElementType));

    // The manager's destructor detaches each element from its parent before giving it to its
    // factory; otherwise the root would keep a pointer to a destroyed element.
    manager.reset();

    EXPECT_EQ(elementFactory.destroyed, 1);
    ASSERT_EQ(root->getElementCount(), 1u);
    EXPECT_EQ(root->getElement(0)->getName(), "kept");
    destroyRoot(root);
    // Two elements were made and one went with its manager, so reaching 0 means that destroying
    // the root also gave "kept" back to the factory.
    EXPECT_EQ(elementFactory.live, 0);
}

}  // namespace
