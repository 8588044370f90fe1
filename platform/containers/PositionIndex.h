// PositionIndex: finds where a key sits in an array that its owner keeps,
// storing nothing but 32-bit positions into that array. It is the index of
// the platform's and the hosts' large registries (the kernel's listeners,
// the shell's short ids), where a hash map of its own would cost several
// times the array it indexes: a table of positions costs 5 to 8 bytes an
// entry.
//
// The table is open addressing with linear probing, at most three quarters
// full, and removal by backward shift (no tombstones). keyAt(position) must
// answer the key the owner holds at each position in the table, for every
// call: the owner inserts a position once the key is there, erases it while
// the key is still there, and rebuilds the index when positions move.
//
// Not thread-safe; a plain value of its owner.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace geo2d::containers {

template <class Key, class KeyAt>
class PositionIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    explicit PositionIndex(KeyAt keyAt) : m_keyAt(keyAt) {}

    // The position of key, or kNone.
    uint32_t Find(Key key) const {
        if (m_slots.empty()) return kNone;
        for (size_t i = Home(key);; i = Next(i)) {
            const uint32_t position = m_slots[i];
            if (position == kNone) return kNone;
            if (m_keyAt(position) == key) return position;
        }
    }

    // Precondition: key is not indexed, and keyAt answers every position
    // indexed already (the new one may follow). Out of memory leaves the
    // index as it was.
    void Insert(Key key, uint32_t position) {
        if ((m_nCount + 1) * 4 > m_slots.size() * 3) Grow();
        Place(key, position);
    }

    // Takes key out, if it is indexed.
    void Erase(Key key) {
        if (m_slots.empty()) return;
        size_t hole = Home(key);
        for (;; hole = Next(hole)) {
            if (m_slots[hole] == kNone) return;
            if (m_keyAt(m_slots[hole]) == key) break;
        }
        // Entries after the hole that would not be found past it move in.
        for (size_t i = Next(hole); m_slots[i] != kNone; i = Next(i)) {
            const size_t home = Home(m_keyAt(m_slots[i]));
            const bool reachable = hole < i ? (home <= hole || home > i) : (home <= hole && home > i);
            if (!reachable) continue;
            m_slots[hole] = m_slots[i];
            hole = i;
        }
        m_slots[hole] = kNone;
        --m_nCount;
    }

    // Makes room for `count` entries in all, so that inserting up to that
    // many allocates nothing more (an owner that knows how many will come).
    void Reserve(size_t count) {
        if (count * 4 <= m_slots.size() * 3) return;
        Rehash(std::max<size_t>(16, count + count / 3 + 1));
    }

    // Empties the index and keeps its table, so that inserting as many
    // entries again allocates nothing (an owner may re-index while it must
    // not throw, in a destructor).
    void Clear() {
        std::fill(m_slots.begin(), m_slots.end(), kNone);
        m_nCount = 0;
    }

    size_t Size() const { return m_nCount; }

private:
    size_t Home(Key key) const {
        // Fibonacci hashing spreads pointers and small numbers alike over the
        // high bits, which then scale to the table's size (any size).
        const uint64_t mixed = static_cast<uint64_t>(Bits(key)) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(((mixed >> 32) * m_slots.size()) >> 32);
    }
    size_t Next(size_t i) const { return i + 1 == m_slots.size() ? 0 : i + 1; }

    template <class K>
    static uint64_t Bits(K* key) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)); }
    template <class K>
    static uint64_t Bits(K key) { return static_cast<uint64_t>(key); }

    void Place(Key key, uint32_t position) {
        size_t i = Home(key);
        while (m_slots[i] != kNone) i = Next(i);
        m_slots[i] = position;
        ++m_nCount;
    }

    // By half again: the table stays between one half and three quarters
    // full, 5 to 8 bytes an entry. The new table is made before anything
    // changes.
    void Grow() { Rehash(m_slots.empty() ? 16 : m_slots.size() + m_slots.size() / 2); }

    void Rehash(size_t size) {
        std::vector<uint32_t> grown(size, kNone);
        grown.swap(m_slots);
        m_nCount = 0;
        for (uint32_t position : grown)
            if (position != kNone) Place(m_keyAt(position), position);
    }

    KeyAt m_keyAt;
    std::vector<uint32_t> m_slots;
    size_t m_nCount = 0;
};

}  // namespace geo2d::containers
