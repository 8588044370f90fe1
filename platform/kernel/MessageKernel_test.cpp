// Tests of the kernel's message bus: who receives a message, in which order,
// and that delivery stays sound while listeners come and go inside it.
#include "kernel/MessageKernel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ORVANE_VESK_KERNEL::CMessageListenerBase;
using ORVANE_VESK_KERNEL::CMessageOper;
using ORVANE_VESK_KERNEL::MSG_TARGET_ALL_LISTENERS;

// Filled with braces in the order of its fields, so reordering them would change the meaning of
// each expected list.
struct Received {
    int listener;
    long msg;
    UINT_PTR wParam;
    LONG_PTR lParam;
    // Comparing whole logs with EXPECT_EQ needs this, since comparing two vectors compares their
    // elements.
    bool operator==(const Received& o) const {
        return listener == o.listener && msg == o.msg && wParam == o.wParam && lParam == o.lParam;
    }
};

// Writes what it receives into a shared log, then runs its action, if any.
class Recorder : public CMessageListenerBase {
public:
    // The log is borrowed. Tests declare it before their listeners, so that it is destroyed after
    // them.
    Recorder(int id, std::vector<Received>* log) : m_id(id), m_log(log) {}

    long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) override {
        m_log->push_back({m_id, msg, wParam, lParam});
        // A copy, so that an action that destroys this listener still runs
        // on live storage.
        std::function<void()> action = onMessage;
        if (action) action();
        // Touches no member, since the action may have destroyed this listener. The bus counts
        // deliveries itself and ignores the value.
        return 1;
    }
    long OnNotifyMessage(const char* msg, UINT_PTR wParam, LONG_PTR lParam) override {
        // Kept apart from the shared log and run without the action, so a test can tell which
        // overload was called. The text is copied, so the sender's pointer need not outlive the
        // call.
        named.push_back(msg);
        (void)wParam;
        (void)lParam;
        return 1;
    }

    int id() const { return m_id; }

    std::function<void()> onMessage;
    std::vector<std::string> named;

private:
    int m_id;
    std::vector<Received>* m_log;
};

std::vector<int> listenersIn(const std::vector<Received>& log) {
    std::vector<int> ids;
    for (const Received& r : log) ids.push_back(r.listener);
    return ids;
}

TEST(MessageKernel, BroadcastReachesEveryListenerInOrderWithPointerWideParameters) {
    std::vector<Received> log;
    Recorder a(1, &log), b(2, &log), c(3, &log);
    long local = 0;
    const UINT_PTR w = reinterpret_cast<UINT_PTR>(&local);
    // Has bits set above the lower 32. Passed through a 32-bit type it would arrive as 0x9ABCDEF0,
    // and the comparison with the log would fail.
    const LONG_PTR l = static_cast<LONG_PTR>(0x123456789ABCDEF0LL);

    // The registry is shared by the whole process, so an exact count holds only if no listener
    // from another test is still alive.
    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 37895, w, l), 3);

    const std::vector<Received> expected = {{1, 37895, w, l}, {2, 37895, w, l}, {3, 37895, w, l}};
    EXPECT_EQ(log, expected);
}

TEST(MessageKernel, TargetedPostReachesOnlyARegisteredTarget) {
    std::vector<Received> log;
    Recorder a(1, &log), b(2, &log);
    CMessageListenerBase* gone = nullptr;
    {
        Recorder temporary(9, &log);
        // Keeps the address of a listener that is about to be destroyed. It is only looked up in
        // the registry and never followed, and no listener is created afterwards that could take
        // the address over.
        gone = &temporary;
    }

    EXPECT_EQ(CMessageOper::PostMessageA(&b, 5, 0, 0), 1);
    EXPECT_EQ(CMessageOper::PostMessageA(nullptr, 5, 0, 0), 0);
    EXPECT_EQ(CMessageOper::PostMessageA(gone, 5, 0, 0), 0);
    EXPECT_EQ(listenersIn(log), std::vector<int>({2}));
}

TEST(MessageKernel, NamedMessagesGoThroughTheNamedOperation) {
    std::vector<Received> log;
    Recorder a(1, &log), b(2, &log);

    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, "refresh", 0, 0), 2);
    EXPECT_EQ(CMessageOper::PostMessageA(&b, "only-b", 0, 0), 1);

    // The numeric overload writes to this log, so an empty log shows that no named message went
    // that way.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a.named, std::vector<std::string>({"refresh"}));
    EXPECT_EQ(b.named, std::vector<std::string>({"refresh", "only-b"}));
}

TEST(MessageKernel, BaseListenerAnswersOneAndIgnoresTheMessage) {
    CMessageListenerBase plain;
    // The suffix picks the overload for numbers. A plain 0 would be ambiguous, as it converts
    // equally well to long and to a null pointer.
    EXPECT_EQ(plain.OnNotifyMessage(1L, 0, 0), 1);
    EXPECT_EQ(plain.OnNotifyMessage("x", 0, 0), 1);
    EXPECT_EQ(CMessageOper::PostMessageA(&plain, 1, 0, 0), 1);
}

// Three heap listeners 0, 1, 2; during the broadcast, listener `actor`
// destroys listener `victim`. A destroyed listener is never called again,
// and ASan reports any call or read through the freed object.
struct DestroyCase {
    // Also serves as the test's name suffix, so it has to be unique and made of letters and
    // digits.
    const char* what;
    int actor;
    int victim;
    // The ids that hear the broadcast in which the victim goes; its length is also the count that
    // the post must return.
    std::vector<int> firstDelivery;
};

// A case is shown by its name, never as the bytes of the struct.
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.what; }

class DestroyDuringDelivery : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyDuringDelivery, DestroyedListenerIsNeverCalledAgain) {
    const DestroyCase& c = GetParam();
    std::vector<Received> log;
    std::vector<std::unique_ptr<Recorder>> listeners;
    for (int i = 0; i < 3; ++i) listeners.push_back(std::make_unique<Recorder>(i, &log));
    // When actor and victim are the same, this deletes the listener whose handler is running,
    // which works because the handler calls a copy of the action.
    listeners[c.actor]->onMessage = [&listeners, &c] { listeners[c.victim].reset(); };

    const long reached = CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 7, 0, 0);
    EXPECT_EQ(listenersIn(log), c.firstDelivery);
    EXPECT_EQ(reached, static_cast<long>(c.firstDelivery.size()));

    log.clear();
    for (auto& l : listeners)
        if (l) l->onMessage = nullptr;
    // One empty slot is far below the number needed for packing, so this broadcast has to step
    // over the gap that the victim left.
    CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 8, 0, 0);
    std::vector<int> survivors;
    for (int i = 0; i < 3; ++i)
        if (i != c.victim) survivors.push_back(i);
    EXPECT_EQ(listenersIn(log), survivors);
}

// A victim is missing from the first delivery only if its turn had not come. When 0 destroys 2,
// just 0 and 1 hear the message; when 2 destroys 0, all three have been called already.
INSTANTIATE_TEST_SUITE_P(MessageKernel, DestroyDuringDelivery,
                         ::testing::Values(DestroyCase{"LaterOne", 0, 2, {0, 1}},
                                           DestroyCase{"Itself", 1, 1, {0, 1, 2}},
                                           DestroyCase{"EarlierOne", 2, 0, {0, 1, 2}},
                                           DestroyCase{"NextOne", 1, 2, {0, 1}}),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) { return info.param.what; });

TEST(MessageKernel, ListenerCreatedDuringDeliveryGetsTheNextMessageOnly) {
    std::vector<Received> log;
    Recorder a(1, &log), b(2, &log);
    std::unique_ptr<Recorder> late;
    a.onMessage = [&] {
        // Creates the listener on the first message only; otherwise each later message would find
        // it replaced by a new one.
        if (!late) late = std::make_unique<Recorder>(3, &log);
    };

    // The delivery fixes its end at two slots before the first call, so the listener added in the
    // third slot waits.
    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 1, 0, 0), 2);
    EXPECT_EQ(listenersIn(log), std::vector<int>({1, 2}));

    log.clear();
    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 2, 0, 0), 3);
    EXPECT_EQ(listenersIn(log), std::vector<int>({1, 2, 3}));
}

TEST(MessageKernel, ReplacementAtTheSameAddressWaitsForTheNextMessage) {
    // A listener replaced in place during delivery is a new registration,
    // even though it has the address of the one it replaces.
    std::vector<Received> log;
    Recorder first(1, &log);
    // Raw storage lets the test end one listener and build another at exactly the same address.
    alignas(Recorder) unsigned char storage[sizeof(Recorder)];
    Recorder* slot = new (storage) Recorder(2, &log);
    Recorder last(3, &log);
    first.onMessage = [&] {
        slot->~Recorder();
        slot = new (storage) Recorder(4, &log);
    };

    CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 1, 0, 0);
    // The replacement is appended and does not take over the emptied slot. The slots now read 1,
    // empty, 3, 4, and the running delivery ends after the third.
    EXPECT_EQ(listenersIn(log), std::vector<int>({1, 3}));

    first.onMessage = nullptr;
    log.clear();
    CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 2, 0, 0);
    EXPECT_EQ(listenersIn(log), std::vector<int>({1, 3, 4}));
    // The array does not run the destructor by itself, and without this call the registry would
    // keep a pointer into a dead stack frame.
    slot->~Recorder();
}

TEST(MessageKernel, NestedPostIsDeliveredCompletelyInsideTheOuterOne) {
    std::vector<Received> log;
    Recorder a(1, &log), b(2, &log), c(3, &log);
    b.onMessage = [&] {
        // The handler logs before it acts, so the last entry is the message just received.
        // Answering only 100 keeps the nested 200, which reaches b too, from posting again without
        // end.
        if (log.back().msg == 100) CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 200, 0, 0);
    };

    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 100, 0, 0), 3);

    // The nested broadcast reaches all three listeners before the outer one goes on to the third,
    // so 3 hears 200 before 100.
    const std::vector<std::pair<int, long>> expected = {{1, 100}, {2, 100}, {1, 200}, {2, 200}, {3, 200}, {3, 100}};
    std::vector<std::pair<int, long>> got;
    for (const Received& r : log) got.emplace_back(r.listener, r.msg);
    EXPECT_EQ(got, expected);
}

TEST(MessageKernel, MassRemovalDuringDeliveryKeepsOrderAfterwards) {
    // The first listener destroys the 299 after it while the message is under
    // way; later listeners, old and new, keep registration order.
    std::vector<Received> log;
    std::vector<std::unique_ptr<Recorder>> listeners;
    for (int i = 0; i < 300; ++i) listeners.push_back(std::make_unique<Recorder>(i, &log));
    listeners[0]->onMessage = [&] {
        // Spares 100 and 200, so 297 of the 300 slots fall empty. That is enough for packing, but
        // no slot may move until the delivery is over.
        for (size_t i = 1; i < listeners.size(); ++i)
            if (i % 100 != 0) listeners[i].reset();
    };

    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 1, 0, 0), 3);
    EXPECT_EQ(listenersIn(log), std::vector<int>({0, 100, 200}));

    listeners[0]->onMessage = nullptr;
    // Packing has moved 0, 100 and 200 to the first three slots. The new listener goes behind
    // them, and removing 100 works only if the index was rebuilt with the new slot numbers.
    listeners.push_back(std::make_unique<Recorder>(300, &log));
    listeners[100].reset();
    log.clear();
    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 2, 0, 0), 3);
    EXPECT_EQ(listenersIn(log), std::vector<int>({0, 200, 300}));
    EXPECT_EQ(CMessageOper::PostMessageA(listeners[200].get(), 3, 0, 0), 1);
}

TEST(MessageKernel, CopyIsRegisteredOfItsOwnAndAssignmentKeepsRegistration) {
    std::vector<Received> log;
    auto original = std::make_unique<Recorder>(1, &log);
    Recorder copy(*original);
    Recorder other(2, &log);
    // Copies the id and the log pointer, but the registry knows a listener by its address, so
    // other stays registered once and in its place. All ids are now 1, which is why the checks
    // below look at counts.
    other = copy;
    original.reset();

    EXPECT_EQ(CMessageOper::PostMessageA(MSG_TARGET_ALL_LISTENERS, 1, 0, 0), 2);
    EXPECT_EQ(CMessageOper::PostMessageA(&copy, 2, 0, 0), 1);
    EXPECT_EQ(CMessageOper::PostMessageA(&other, 3, 0, 0), 1);
}

}  // namespace
