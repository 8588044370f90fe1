// The position index against a plain map, through long random runs of
// insertions and removals (and room made halfway) on a small table (so that probe chains wrap
// around its end and removals shift entries back), and on keys that all
// land on one home slot.
#include "PositionIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace geo2d::containers {
namespace {

struct Owner {
    std::vector<long> keys;  // the array the index points into; -1: free
    auto At() const {
        return [this](uint32_t position) { return keys[position]; };
    }
};

// Inserts and erases keys drawn from `pool` at random, checking every key of
// the pool after each step.
void RunAgainstMap(const std::vector<long>& pool, unsigned seed) {
    Owner owner;
    PositionIndex<long, decltype(owner.At())> index(owner.At());
    std::unordered_map<long, uint32_t> expected;
    std::mt19937 random(seed);
    for (int step = 0; step < 4000; ++step) {
        // Room made halfway moves every entry to a larger table.
        if (step == 2000) index.Reserve(index.Size() + 64);
        const long key = pool[random() % pool.size()];
        auto found = expected.find(key);
        if (found == expected.end()) {
            owner.keys.push_back(key);
            const auto position = static_cast<uint32_t>(owner.keys.size() - 1);
            index.Insert(key, position);
            expected.emplace(key, position);
        } else {
            index.Erase(key);
            owner.keys[found->second] = -1;
            expected.erase(found);
        }
        ASSERT_EQ(index.Size(), expected.size());
        for (long probe : pool) {
            auto want = expected.find(probe);
            const uint32_t wanted = want == expected.end() ? index.kNone : want->second;
            ASSERT_EQ(index.Find(probe), wanted) << "key " << probe << " after step " << step;
        }
    }
}

TEST(PositionIndex, AgreesWithAMapThroughInsertionsAndRemovals) {
    std::vector<long> spread;
    for (long k = 0; k < 40; ++k) spread.push_back(k * 7919);
    RunAgainstMap(spread, 1);
    // Multiples of a large power of two: the low bits are all equal, as
    // they are for pointers to aligned objects.
    std::vector<long> aligned;
    for (long k = 1; k <= 40; ++k) aligned.push_back(k << 20);
    RunAgainstMap(aligned, 2);
}

TEST(PositionIndex, FindsNothingWhenEmptyAndAfterClear) {
    Owner owner{{5, 6}};
    PositionIndex<long, decltype(owner.At())> index(owner.At());
    EXPECT_EQ(index.Find(5), index.kNone);
    index.Erase(5);
    index.Insert(5, 0);
    index.Insert(6, 1);
    EXPECT_EQ(index.Find(6), 1u);
    index.Clear();
    EXPECT_EQ(index.Find(5), index.kNone);
    EXPECT_EQ(index.Size(), 0u);
}

}  // namespace
}  // namespace geo2d::containers
