// The kernel's message bus: the registry of live listeners and synchronous
// delivery to one of them or to all, in registration order.
//
// Every listener is in the registry from the end of its construction to the
// start of its destruction. Listeners may come and go while a message is
// being delivered (a listener that deletes another, itself, or creates a new
// one), and a listener may post again from inside its handler. The registry
// therefore never moves a slot while any delivery runs: a listener that goes
// away leaves an empty slot behind, and the slots are packed only when the
// outermost delivery has finished.
#include "kernel/MessageKernel.h"

#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/containers/PositionIndex.h"

namespace ORVANE_VESK_KERNEL {
namespace {

// Invariants, outside any call of its own:
// - m_slots holds every live listener exactly once, in registration order,
//   and a null pointer for every listener that has gone since the last pack;
// - m_index finds each live listener's slot, and holds nothing else (it
//   stores slot numbers only: a workspace has a listener per object);
// - m_vacant is the number of null slots;
// - while m_depth > 0 (a delivery runs) no slot moves, so the slot numbers a
//   delivery walks keep naming the same listeners.
class ListenerRegistry {
public:
    ListenerRegistry(const ListenerRegistry&) = delete;
    ListenerRegistry& operator=(const ListenerRegistry&) = delete;

    // Never destroyed: listeners with static storage in other modules may go
    // after this module's statics, and must still find the registry.
    static ListenerRegistry& instance() {
        static ListenerRegistry* registry = new ListenerRegistry;
        return *registry;
    }

    // Out of memory leaves the registry as it was, and the exception goes on
    // to the listener's constructor: a listener is never half-registered.
    void add(CMessageListenerBase* listener) {
        assert(m_index.Find(listener) == Index::kNone);
        m_slots.push_back(listener);
        try {
            m_index.Insert(listener, static_cast<uint32_t>(m_slots.size() - 1));
        } catch (...) {
            m_slots.pop_back();
            throw;
        }
    }

    void remove(CMessageListenerBase* listener) {
        const uint32_t slot = m_index.Find(listener);
        if (slot == Index::kNone) return;
        m_index.Erase(listener);
        m_slots[slot] = nullptr;
        ++m_vacant;
        packIfWorthIt();
    }

    // Calls deliver(listener) for every listener registered when the call
    // began and still alive when its turn comes.
    template <class Deliver>
    long deliverToAll(Deliver deliver) {
        DeliveryScope scope(*this);
        const size_t end = m_slots.size();
        long reached = 0;
        for (size_t i = 0; i < end; ++i) {
            // Listeners lie scattered over the heap and each call loads its
            // object's vptr: fetching a few slots ahead overlaps those misses.
            // A prefetch of an empty or stale slot is a harmless hint.
            if (i + kPrefetchDistance < end) __builtin_prefetch(m_slots[i + kPrefetchDistance]);
            CMessageListenerBase* listener = m_slots[i];
            if (listener == nullptr) continue;
            deliver(listener);
            ++reached;
        }
        return reached;
    }

    template <class Deliver>
    long deliverTo(CMessageListenerBase* target, Deliver deliver) {
        if (m_index.Find(target) == Index::kNone) return 0;
        DeliveryScope scope(*this);
        deliver(target);
        return 1;
    }

private:
    ListenerRegistry() : m_index(SlotReader{this}) {}

    // The index's view of the slots.
    struct SlotReader {
        const ListenerRegistry* registry;
        CMessageListenerBase* operator()(uint32_t slot) const { return registry->m_slots[slot]; }
    };
    using Index = geo2d::containers::PositionIndex<CMessageListenerBase*, SlotReader>;

    // Marks a delivery as running; the outermost one packs the slots when it
    // ends, also when a handler throws.
    class DeliveryScope {
    public:
        explicit DeliveryScope(ListenerRegistry& registry) : m_registry(registry) { ++m_registry.m_depth; }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;
        ~DeliveryScope() {
            --m_registry.m_depth;
            m_registry.packIfWorthIt();
        }

    private:
        ListenerRegistry& m_registry;
    };

    // Packing costs one pass over the slots; doing it only when at least half
    // of them are empty keeps registration and removal constant on average.
    void packIfWorthIt() {
        if (m_depth > 0 || m_vacant < kMinVacantToPack || m_vacant * 2 < m_slots.size()) return;
        size_t next = 0;
        for (CMessageListenerBase* listener : m_slots) {
            if (listener != nullptr) m_slots[next++] = listener;
        }
        m_slots.resize(next);
        m_vacant = 0;
        // The index keeps its table, so the fewer listeners go back in
        // without allocating: this runs from listeners' destructors.
        m_index.Clear();
        for (size_t slot = 0; slot < next; ++slot) m_index.Insert(m_slots[slot], static_cast<uint32_t>(slot));
    }

    static constexpr size_t kMinVacantToPack = 64;
    static constexpr size_t kPrefetchDistance = 8;

    std::vector<CMessageListenerBase*> m_slots;
    Index m_index;
    size_t m_vacant = 0;
    int m_depth = 0;
};

template <class Deliver>
long post(CMessageListenerBase* target, Deliver deliver) {
    ListenerRegistry& registry = ListenerRegistry::instance();
    if (target == MSG_TARGET_ALL_LISTENERS) return registry.deliverToAll(deliver);
    if (target == nullptr) return 0;
    return registry.deliverTo(target, deliver);
}

}  // namespace

CMessageListenerBase::CMessageListenerBase() { ListenerRegistry::instance().add(this); }

CMessageListenerBase::CMessageListenerBase(const CMessageListenerBase& other) {
    (void)other;
    ListenerRegistry::instance().add(this);
}

CMessageListenerBase& CMessageListenerBase::operator=(const CMessageListenerBase& other) {
    (void)other;
    return *this;
}

CMessageListenerBase::~CMessageListenerBase() { ListenerRegistry::instance().remove(this); }

long CMessageListenerBase::OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) {
    (void)msg;
    (void)wParam;
    (void)lParam;
    return 1;
}

long CMessageListenerBase::OnNotifyMessage(const char* msg, UINT_PTR wParam, LONG_PTR lParam) {
    (void)msg;
    (void)wParam;
    (void)lParam;
    return 1;
}

long CMessageOper::PostMessageA(CMessageListenerBase* target, long msg, UINT_PTR wParam, LONG_PTR lParam) {
    return post(target, [&](CMessageListenerBase* listener) { listener->OnNotifyMessage(msg, wParam, lParam); });
}

long CMessageOper::PostMessageA(CMessageListenerBase* target, const char* msg, UINT_PTR wParam, LONG_PTR lParam) {
    return post(target, [&](CMessageListenerBase* listener) { listener->OnNotifyMessage(msg, wParam, lParam); });
}

}  // namespace ORVANE_VESK_KERNEL
