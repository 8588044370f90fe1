// The visible-elements query: what it lends, in which order, what it leaves
// alone when nothing is visible, and how it answers over the kernel when
// several roots listen.
#include "plugin/Geo2dBaseMsgObj.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elements/Geo2DBaseElement.h"
#include "kernel/MessageKernel.h"
#include "layers/Geo2DLayerRoot.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/testing/FailingAllocator.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GEO2D_RELEASED(address) __asan_address_is_poisoned(address)
#define GEO2D_OUTSIDE_THE_ARRAY(address) __asan_address_is_poisoned(address)
#else
#define GEO2D_RELEASED(address) true
#define GEO2D_OUTSIDE_THE_ARRAY(address) true
#endif

namespace {

using VESK::Element;

Element** const UNTOUCHED = reinterpret_cast<Element**>(0x5EED);

class VisibleElementsTest : public ::testing::Test {
protected:
    // Adds an element to the default element manager, which owns it.
    Element* Add(const std::string& name, bool visible) {
        auto* element = new Element(name, "{ANY-ELEMENT-TYPE}");
        element->setVisible(visible);
        manager->addElement(element);
        return element;
    }

    VESK::Workspace workspace;
    VESK::ElementManager* manager = workspace.createDefaultElementManager();
    CGeo2dBaseMsgObj listener;
};

// Lent in the manager's key order, not in the order the elements came.
TEST_F(VisibleElementsTest, LendsTheVisibleElementsInKeyOrder) {
    Element* c = Add("c", true);
    Add("b", false);
    Element* a = Add("a", true);
    Element** found = UNTOUCHED;
    long count = -1;
    EXPECT_EQ(listener.QueryVisibleElements(&found, &count), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], c);
}

// Each query first releases the array lent before; with nothing visible the
// count is 0 and the asker's pointer keeps what it held.
TEST_F(VisibleElementsTest, ANewQueryReleasesTheEarlierArray) {
    Element* a = Add("a", true);
    Element** first = nullptr;
    long count = 0;
    ASSERT_EQ(listener.QueryVisibleElements(&first, &count), 1);
    Element** second = nullptr;
    ASSERT_EQ(listener.QueryVisibleElements(&second, &count), 1);
    EXPECT_TRUE(GEO2D_RELEASED(first));
    EXPECT_EQ(second[0], a);

    a->setVisible(false);
    Element** asked = UNTOUCHED;
    count = -1;
    EXPECT_EQ(listener.QueryVisibleElements(&asked, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(asked, UNTOUCHED);
    EXPECT_TRUE(GEO2D_RELEASED(second));
}

TEST_F(VisibleElementsTest, OnlyTheQueryMessageIsAnswered) {
    Add("a", true);
    Element** found = UNTOUCHED;
    long count = -1;
    const long messages[] = {MSG_CONTAINER_NODE_INFO, MSG_QUERY_VISIBLE_ELEMENTS + 1, 0};
    for (long msg : messages) {
        EXPECT_EQ(listener.OnNotifyMessage(msg, reinterpret_cast<UINT_PTR>(&found), reinterpret_cast<LONG_PTR>(&count)),
                  1);
        EXPECT_EQ(found, UNTOUCHED);
        EXPECT_EQ(count, -1);
    }
    EXPECT_EQ(listener.OnNotifyMessage(MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&found),
                                       reinterpret_cast<LONG_PTR>(&count)),
              1);
    EXPECT_EQ(count, 1);
    // An asker that passes no variables gets no answer, and no crash.
    EXPECT_EQ(listener.OnNotifyMessage(MSG_QUERY_VISIBLE_ELEMENTS, 0, 0), 1);
}

// Out of memory while the answer is gathered or lent: the exception passes
// through the kernel's dispatcher to the asker, whose variables keep what
// they held, and the listener holds nothing afterwards.
TEST_F(VisibleElementsTest, OutOfMemoryPassesThroughTheKernelToTheAsker) {
    Add("a", true);
    Add("b", true);
    Element** found = UNTOUCHED;
    long count = -1;
    bool thrown = false;
    {
        geo2d::testing::FailingAllocation failing(1);
        try {
            ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                           MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&found),
                                                           reinterpret_cast<LONG_PTR>(&count));
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(failing.Failed());
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(found, UNTOUCHED);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(listener.QueryVisibleElements(&found, &count), 1);
    EXPECT_EQ(count, 2);
}

// Without a default element manager, or without a workspace at all, nothing
// is visible.
TEST(VisibleElementsWithoutWorkspaceTest, AnswersAsForNothingVisible) {
    CGeo2dBaseMsgObj listener;
    for (bool withWorkspace : {false, true}) {
        std::unique_ptr<VESK::Workspace> workspace;
        if (withWorkspace) workspace = std::make_unique<VESK::Workspace>();
        Element** found = UNTOUCHED;
        long count = -1;
        EXPECT_EQ(listener.QueryVisibleElements(&found, &count), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(found, UNTOUCHED);
    }
}

// A host whose element map is handed out as it stands, null entries
// included, with elements of several types that the test owns.
class MapAsItStands : public VESK::ElementManager {
public:
    const std::map<std::string, Element*>& getElementMap() const override { return entries; }
    std::map<std::string, Element*> entries;
};

class WorkspaceWithMap : public VESK::Workspace {
public:
    VESK::ElementManager* getDefaultElementManager() override { return &manager; }
    MapAsItStands manager;
};

class HostPointElement : public Element {
public:
    using Element::Element;
};

// Null entries are passed over, elements of every type count, and the lent
// array holds exactly the visible ones: the entry after the last is outside
// it (the sanitizer build checks that).
TEST(VisibleElementsInAHostMapTest, SkipsNullEntriesAndCountsEveryType) {
    WorkspaceWithMap workspace;
    Element plain("plain", "{HOST-ELEMENT}");
    VESK::CGeo2DBaseElement ours("ours", "{2D-ELEMENT}");
    HostPointElement point("point", "{HOST-POINT}");
    Element hidden("hidden", "{HOST-ELEMENT}");
    hidden.setVisible(false);
    workspace.manager.entries = {
        {"0-null", nullptr}, {"1-point", &point}, {"2-hidden", &hidden},
        {"3-null", nullptr}, {"4-ours", &ours},   {"5-plain", &plain},
    };
    CGeo2dBaseMsgObj listener;
    Element** found = UNTOUCHED;
    long count = -1;
    ASSERT_EQ(listener.OnNotifyMessage(MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&found),
                                       reinterpret_cast<LONG_PTR>(&count)),
              1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(found[0], &point);
    EXPECT_EQ(found[1], &ours);
    EXPECT_EQ(found[2], &plain);
    EXPECT_TRUE(GEO2D_OUTSIDE_THE_ARRAY(found + count));

    // Only null entries and hidden elements: nothing is lent.
    workspace.manager.entries = {{"0-null", nullptr}, {"2-hidden", &hidden}};
    found = UNTOUCHED;
    EXPECT_EQ(listener.QueryVisibleElements(&found, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(found, UNTOUCHED);
}

// Hides one element when the question passes it: listeners registered after
// it see a different workspace than those before.
class HidingListener : public ORVANE_VESK_KERNEL::CMessageListenerBase {
public:
    explicit HidingListener(Element* element) : m_element(element) {}
    using CMessageListenerBase::OnNotifyMessage;
    long OnNotifyMessage(long msg, UINT_PTR, LONG_PTR) override {
        if (msg == MSG_QUERY_VISIBLE_ELEMENTS) m_element->setVisible(false);
        return 1;
    }

private:
    Element* m_element;
};

long AskVisible(Element**& found) {
    long count = -1;
    ORVANE_VESK_KERNEL::CMessageOper::PostMessageA(ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS,
                                                   MSG_QUERY_VISIBLE_ELEMENTS, reinterpret_cast<UINT_PTR>(&found),
                                                   reinterpret_cast<LONG_PTR>(&count));
    return count;
}

// Both roots answer in turn; the asker keeps the answer of the root whose
// listener came last, and with nothing visible its pointer is left alone.
TEST(VisibleElementsOverTheKernelTest, TheLastRootsAnswerStands) {
    VESK::Workspace workspace;
    VESK::ElementManager* manager = workspace.createDefaultElementManager();
    auto* a = new Element("a", "{ANY-ELEMENT-TYPE}");
    auto* b = new Element("b", "{ANY-ELEMENT-TYPE}");
    manager->addElement(a);
    manager->addElement(b);

    VESK::CGeo2DLayerRoot first("first", GUID_LAYER_ROOT);
    HidingListener hider(b);
    VESK::CGeo2DLayerRoot second("second", GUID_LAYER_ROOT);
    Element** found = nullptr;
    ASSERT_EQ(AskVisible(found), 1);
    EXPECT_EQ(found[0], a);

    a->setVisible(false);
    found = UNTOUCHED;
    EXPECT_EQ(AskVisible(found), 0);
    EXPECT_EQ(found, UNTOUCHED);
}

}  // namespace
