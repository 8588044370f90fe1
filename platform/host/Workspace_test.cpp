// Tests of the workspace: its singleton and managers, the tree observers it
// keeps, and tearing down the workspace and the tree in either order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HostTestFixture.h"
#include "vesk/Framework.h"

namespace {

using hosttest::HostFixture;
using hosttest::kElementType;
using hosttest::kLayerType;
using hosttest::kManagerName;
using VESK::Container;
using VESK::Element;
using VESK::PluginBase;
using VESK::Workspace;

// Two rounds in one process show that the destructor clears the singleton pointer: the second
// round starts with a null check again, and its workspace can register only because the first one
// let go.
TEST(WorkspaceSingleton, ExistsWhileOneWorkspaceDoesAndOwnsItsManagers) {
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Workspace::getSingletonPtr(), nullptr);
        Workspace workspace;
        EXPECT_EQ(Workspace::getSingletonPtr(), &workspace);
        EXPECT_EQ(workspace.getContainerManager(kManagerName), nullptr);
        EXPECT_EQ(workspace.getDefaultElementManager(), nullptr);

        VESK::ContainerManager* layers = workspace.createContainerManager(kManagerName);
        // Asking twice for the same name must give back the same manager, since
        // createContainerManager fills a slot only while it is empty. Replacing the manager would
        // leave callers with a dangling pointer.
        EXPECT_EQ(workspace.createContainerManager(kManagerName), layers);
        EXPECT_EQ(workspace.getContainerManager(kManagerName), layers);
        EXPECT_EQ(layers->getName(), kManagerName);
        VESK::ElementManager* elements = workspace.createDefaultElementManager();
        EXPECT_EQ(workspace.createDefaultElementManager(), elements);
        EXPECT_EQ(workspace.getDefaultElementManager(), elements);

        workspace.destroyContainerManager(kManagerName);
        workspace.destroyDefaultElementManager();
        EXPECT_EQ(workspace.getContainerManager(kManagerName), nullptr);
        EXPECT_EQ(workspace.getDefaultElementManager(), nullptr);
        // Both managers are gone by now, so these are created afresh and stay alive until the end
        // of the scope, where ~Workspace has to free them.
        workspace.createContainerManager("left for the destructor");
        workspace.createDefaultElementManager();
    }
}

// Writes each notification as a line, and checks that removals are told
// while the object is still in place and additions once it is.
class Recorder : public VESK::TreeObserver {
public:
    void onChildCreated(Container* parent, Container* child) override {
        EXPECT_EQ(child->getParent(), parent);
        // The line is written before the action runs, because an action may destroy the child and
        // its name with it. Nothing may touch the arguments after the action.
        log.push_back("created " + parent->getName() + "/" + child->getName());
        if (action) action();
    }
    void onChildRemoving(Container* parent, Container* child) override {
        EXPECT_EQ(child->getParent(), parent);
        log.push_back("removing " + parent->getName() + "/" + child->getName());
        if (action) action();
    }
    void onElementAttached(Container* parent, Element* element) override {
        EXPECT_EQ(element->getParentContainer(), parent);
        log.push_back("attached " + parent->getName() + "/" + element->getName());
        if (action) action();
    }
    void onElementDetaching(Container* parent, Element* element) override {
        EXPECT_EQ(element->getParentContainer(), parent);
        log.push_back("detaching " + parent->getName() + "/" + element->getName());
        if (action) action();
    }
    void onDisplayNameChanged(PluginBase* object) override {
        log.push_back("named " + object->getName() + " " + object->getDisplayName());
        if (action) action();
    }
    void onVisibilityChanged(PluginBase* object) override {
        log.push_back("visibility " + object->getName());
        if (action) action();
    }

    // One line for each notification, in the order received; tests compare it whole, so an extra
    // or repeated notification fails them too.
    std::vector<std::string> log;
    // Runs after each logged line, whatever the notification, unless it is empty. It is called in
    // place and not from a copy, so an action must not reassign itself or destroy its own
    // recorder.
    std::function<void()> action;
};

// Adds nothing to HostFixture; the separate name only groups these tests.
class Observers : public HostFixture {};

TEST_F(Observers, HearEveryChangeOfTheTreeOnce) {
    Recorder recorder;
    workspace.addTreeObserver(&recorder);
    // A second registration and a null are both ignored by addTreeObserver. If the duplicate were
    // kept, every line below would appear twice in the log.
    workspace.addTreeObserver(&recorder);
    workspace.addTreeObserver(nullptr);
    Container* root = makeRoot();

    Container* a = root->createChild("a", kLayerType);
    Container* a1 = a->createChild("a1", kLayerType);
    // Made by the factory and only then put under the root, to show that addChild is announced
    // with the same "created" line as createChild.
    Container* loose = layerFactory.createInstance("loose");
    root->addChild(loose);
    Element* e = elements->createElement("e", kElementType);
    a1->attachObject(e);
    a->setDisplayName("道路");
    // The name is already set, so setDisplayName returns before it tells anyone.
    a->setDisplayName("道路");
    e->setDisplayName("桥");
    // Hides a1 alone. The next call hides the root and what lies beneath it, but a1 is hidden
    // already, so only root, a and loose add lines; repeating that call changes nothing and adds
    // none.
    a1->setVisible(false, false);
    root->setVisible(false, true);
    root->setVisible(false, true);
    e->setVisible(false);
    e->setVisible(false);
    // With false the child leaves the tree alive and stays the test's to destroy. With true,
    // below, a goes with its whole subtree, and the announcements run from the top down: root/a,
    // then a/a1, then the element e in a1.
    root->removeAllChild(loose, false);
    root->removeAllChild(a, true);

    const std::vector<std::string> expected = {
        "created root/a", "created a/a1",   "created root/loose", "attached a1/e",
        "named a 道路",   "named e 桥",     "visibility a1",      "visibility root",
        "visibility a",   "visibility loose", "visibility e",     "removing root/loose",
        "removing root/a", "removing a/a1", "detaching a1/e",
    };
    EXPECT_EQ(recorder.log, expected);
    // The recorder is still registered and lives only as long as this test body, so both trees
    // have to go before it does.
    destroyRoot(loose);
    destroyRoot(root);
}

// The recorder's own check that the element still has its parent container is what proves that the
// notice comes before the link is cut.
TEST_F(Observers, HearDetachingBeforeAnElementIsDestroyed) {
    Recorder recorder;
    Container* root = makeRoot();
    Element* byContainer = elements->createElement("byContainer", kElementType);
    Element* byManager = elements->createElement("byManager", kElementType);
    Element* unattached = elements->createElement("unattached", kElementType);
    root->attachObject(byContainer);
    root->attachObject(byManager);
    // Registered only after the set-up, so that the two attachments stay out of the log.
    workspace.addTreeObserver(&recorder);

    root->detachObject(byContainer, true);
    elements->destroyElement(byManager);
    // This element has no container to leave, so its destruction is not announced.
    elements->destroyElement(unattached);
    workspace.destroyDefaultElementManager();

    EXPECT_EQ(recorder.log, std::vector<std::string>({"detaching root/byContainer", "detaching root/byManager"}));
    destroyRoot(root);
}

// The first message has the snapshot first, second, third. The action of first unregisters second,
// which is then skipped, and adds late, which the snapshot lacks; third hears it and unregisters
// itself. That leaves first and late for the second message.
TEST_F(Observers, RemovedDuringANotificationAreNotCalledAgainAndAddedOnesWaitForTheNext) {
    Recorder first, second, third, late;
    for (Recorder* r : {&first, &second, &third}) workspace.addTreeObserver(r);
    first.action = [&] {
        workspace.removeTreeObserver(&second);
        workspace.addTreeObserver(&late);
    };
    third.action = [&] { workspace.removeTreeObserver(&third); };
    Container* root = makeRoot();

    root->setDisplayName("one");
    // Cleared between the two messages, so that the second one goes to a list that nobody changes.
    first.action = nullptr;
    root->setDisplayName("two");

    EXPECT_EQ(first.log, std::vector<std::string>({"named root one", "named root two"}));
    EXPECT_TRUE(second.log.empty());
    EXPECT_EQ(third.log, std::vector<std::string>({"named root one"}));
    EXPECT_EQ(late.log, std::vector<std::string>({"named root two"}));
    destroyRoot(root);
}

TEST_F(Observers, AnObserverDestroyedDuringANotificationIsNotCalled) {
    auto doomed = std::make_unique<Recorder>();
    Recorder killer;
    // The killer has to be registered before its victim: observers are told in order of
    // registration, and the victim must still be waiting for its turn when it goes.
    workspace.addTreeObserver(&killer);
    workspace.addTreeObserver(doomed.get());
    killer.action = [&] {
        // Unregistering comes before the destruction. The snapshot still holds the old address,
        // and only its absence from the live list keeps it from being called. Should the action
        // run again, doomed is null and both steps do nothing.
        workspace.removeTreeObserver(doomed.get());
        doomed.reset();
    };
    Container* root = makeRoot();
    root->setVisible(false, false);
    EXPECT_EQ(killer.log.size(), 1u);
    destroyRoot(root);
}

TEST_F(Observers, AnObserverMayRemoveTheChildItIsToldOf) {
    Recorder recorder;
    workspace.addTreeObserver(&recorder);
    Container* root = makeRoot();
    Container* a = root->createChild("a", kLayerType);
    // Runs inside the announcement that the outer removeAllChild makes, while a is still under the
    // root. The pointer is cleared before the nested removal, because that one announces a again
    // and would otherwise start the action once more without end.
    recorder.action = [&] {
        if (a != nullptr && a->getParent() == root) {
            Container* victim = a;
            a = nullptr;
            root->removeAllChild(victim, true);
        }
    };
    root->removeAllChild(true);
    EXPECT_EQ(root->getChildCount(), 0u);
    // Only the root is left alive, so the child was destroyed although two removals were under way
    // for it.
    EXPECT_EQ(layerFactory.live, 1);
    destroyRoot(root);
}

TEST_F(Observers, ANewChildTakenAwayByAnObserverIsNotHandedToTheCaller) {
    Recorder recorder;
    workspace.addTreeObserver(&recorder);
    Container* root = makeRoot();
    bool done = false;
    // The removal is announced as well and comes back into this action; done stops it from
    // removing a second time.
    recorder.action = [&] {
        if (done || root->getChildCount() == 0) return;
        done = true;
        root->removeAllChild(root->getChild(0), true);
    };
    // The child is created, announced and destroyed before createChild returns, so the caller gets
    // null and not a pointer to a freed container.
    EXPECT_EQ(root->createChild("fleeting", kLayerType), nullptr);
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_EQ(layerFactory.live, 1);
    destroyRoot(root);
}

// Each order in which a host might take the workspace and the tree down;
// the sanitizer build reports any leak or use of a freed object.
enum class Order { TreeFirst, WorkspaceFirst, ElementManagerFirst, LayerManagerFirst };

// The result also becomes part of a test's name, so it has to be unique and made of letters and
// digits. The switch has no default, which lets a compiler warn when an enumerator is added but
// not handled here.
const char* OrderName(Order order) {
    switch (order) {
    case Order::TreeFirst: return "TreeFirst";
    case Order::WorkspaceFirst: return "WorkspaceFirst";
    case Order::ElementManagerFirst: return "ElementManagerFirst";
    case Order::LayerManagerFirst: return "LayerManagerFirst";
    }
    return "Unknown";
}

// An order is shown by its name, never as the bytes of the enum.
void PrintTo(Order order, std::ostream* os) { *os << OrderName(order); }

// No shared fixture, because the test itself must decide when the workspace, the registries and
// the tree go.
class Teardown : public ::testing::TestWithParam<Order> {};

TEST_P(Teardown, LeavesNothingBehindInAnyOrder) {
    // The factories and root are declared outside the inner block, so they outlive the registries
    // and the workspace, and a tree that is left over can still be handed back at the end.
    hosttest::CountingContainerFactory layerFactory(hosttest::kLayerFamily, kLayerType);
    hosttest::CountingElementFactory elementFactory(hosttest::kElementFamily, kElementType);
    Container* root = nullptr;
    {
        VESK::ContainerCreator containers;
        VESK::ElementCreator elementsRegistry;
        containers.registerFactory(&layerFactory);
        elementsRegistry.registerFactory(&elementFactory);
        auto workspace = std::make_unique<Workspace>();
        Recorder recorder;
        workspace->addTreeObserver(&recorder);
        VESK::ContainerManager* layers = workspace->createContainerManager(kManagerName);
        VESK::ElementManager* elements = workspace->createDefaultElementManager();

        root = layerFactory.createInstance("root");
        root->setCreatorFactory(&layerFactory);
        layers->addContainer(root);
        Container* a = root->createChild("a", kLayerType);
        a->createChild("a1", kLayerType)->attachObject(elements->createElement("e1", kElementType));
        root->attachObject(elements->createElement("e0", kElementType));
        // Belongs to the element manager alone, so destroying the tree does not take it along.
        elements->createElement("unattached", kElementType);
        // The active container is a child and not the root, so destroying the root must also clear
        // a pointer to something deeper in the tree.
        layers->setActiveContainer(a);
        // Drops the lines of the set-up, so that the log holds only what the teardown announces.
        recorder.log.clear();

        switch (GetParam()) {
            case Order::TreeFirst:
                layerFactory.destroyInstance(root);
                root = nullptr;
                // Of the three elements, e0 and e1 went with their containers; the unattached one
                // remains.
                EXPECT_EQ(elements->getElementCount(), 1);
                EXPECT_TRUE(layers->getContainerList().empty());
                EXPECT_EQ(layers->getActiveContainer(), nullptr);
                break;
            case Order::ElementManagerFirst:
                workspace->destroyDefaultElementManager();
                EXPECT_EQ(root->getElementCount(), 0u);
                break;
            case Order::LayerManagerFirst:
                workspace->destroyContainerManager(kManagerName);
                EXPECT_EQ(root->m_pContainerManager, nullptr);
                // The child is checked too: clearing the pointer of the root alone would leave a
                // with a dangling one.
                EXPECT_EQ(a->m_pContainerManager, nullptr);
                break;
            case Order::WorkspaceFirst:
                break;
        }
        // Ended by hand while the recorder it points to still exists; at the end of the block the
        // recorder would go first.
        workspace.reset();
        EXPECT_EQ(Workspace::getSingletonPtr(), nullptr);
        EXPECT_EQ(elementFactory.live, 0);
        if (GetParam() == Order::WorkspaceFirst) {
            // The destructor clears the singleton before it destroys the elements, so
            // notifyTreeObservers finds no workspace and e0 and e1 leave their containers
            // unannounced.
            EXPECT_TRUE(recorder.log.empty());
        }
        if (root != nullptr) {
            EXPECT_EQ(root->m_pContainerManager, nullptr);
            EXPECT_EQ(root->getElementCount(), 0u);
        }
    }
    // The registries are gone too; the factories still take their objects back.
    if (root != nullptr) layerFactory.destroyInstance(root);
    EXPECT_EQ(layerFactory.live, 0);
}

// The last argument turns each order into a readable suffix, such as TreeFirst, in place of an
// index.
INSTANTIATE_TEST_SUITE_P(Workspace, Teardown,
                         ::testing::Values(Order::TreeFirst, Order::WorkspaceFirst, Order::ElementManagerFirst,
                                           Order::LayerManagerFirst),
                         [](const ::testing::TestParamInfo<Order>& info) { return OrderName(info.param); });

}  // namespace
