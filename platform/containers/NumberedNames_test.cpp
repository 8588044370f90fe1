// Tests of NumberedNames against the rule it stands for (the first free of
// name, name#2, name#3... found by trying each in turn), through names
// that come and go in every way its owners see them, and of what it costs
// in looks at the owner's set.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "NumberedNames.h"

namespace {

using geo2d::containers::NumberedNames;

// The rule itself, by trying each number in turn.
std::string FirstFreeByTrying(const std::set<std::string>& taken, const std::string& base) {
    if (!taken.count(base)) return base;
    for (unsigned long long n = 2;; ++n) {
        std::string name = base + "#" + std::to_string(n);
        if (!taken.count(name)) return name;
    }
}

// An owner's set of names, and the search it keeps beside it.
class Owner {
public:
    std::string Add(const std::string& base) {
        std::string name = m_names.FirstFree(base, [this](const std::string& candidate) {
            ++looks;
            return taken.count(candidate) > 0;
        });
        taken.insert(name);
        return name;
    }
    // By value: the name may be the set's own, which the erase destroys.
    void Remove(std::string name) {
        taken.erase(name);
        m_names.Released(name);
    }
    void Forget() { m_names.Forget(); }

    std::set<std::string> taken;
    long looks = 0;

private:
    NumberedNames m_names;
};

TEST(NumberedNames, GivesBackTheFirstFreeNumberInEveryOrderOfComingAndGoing) {
    struct Step {
        const char* remove;  // null: add
        const char* base;
        const char* expected;
    };
    const Step steps[] = {
        {nullptr, "a", "a"},      {nullptr, "a", "a#2"},       {nullptr, "a", "a#3"},
        {nullptr, "a", "a#4"},    {"a#2", nullptr, nullptr},   {"a#4", nullptr, nullptr},
        {nullptr, "a", "a#2"},    {nullptr, "a#4", "a#4"},     {nullptr, "a", "a#5"},
        {"a", nullptr, nullptr},  {nullptr, "a", "a"},         {nullptr, "a#2", "a#2#2"},
        {"a#3", nullptr, nullptr}, {nullptr, "a", "a#3"},      {nullptr, "a", "a#6"},
        {"a#02", nullptr, nullptr}, {nullptr, "a", "a#7"},     {nullptr, "", ""},
        {nullptr, "", "#2"},      {nullptr, "#2", "#2#2"},     {"#2", nullptr, nullptr},
        {nullptr, "", "#2"},
    };
    Owner owner;
    for (const Step& step : steps) {
        if (step.remove) {
            owner.Remove(step.remove);
            continue;
        }
        SCOPED_TRACE(std::string(step.base) + " after " + std::to_string(owner.taken.size()) + " names");
        EXPECT_EQ(FirstFreeByTrying(owner.taken, step.base), step.expected);
        EXPECT_EQ(owner.Add(step.base), step.expected);
    }
}

// Names of a few bases, some of which look numbered themselves, added,
// removed, typed in under their own numbered names, and forgotten at times.
TEST(NumberedNames, AgreesWithTryingEachNumberThroughRandomChanges) {
    const std::vector<std::string> bases = {"a", "a#2", "a#3", "b", "a#2#2", "a#10", "#5"};
    std::mt19937 random(7);
    Owner owner;
    for (int i = 0; i < 20000; ++i) {
        const unsigned choice = random() % 100;
        const std::string& base = bases[random() % bases.size()];
        if (choice < 55) {
            const std::string expected = FirstFreeByTrying(owner.taken, base);
            ASSERT_EQ(owner.Add(base), expected) << "step " << i;
        } else if (choice < 60) {
            // Placed under a numbered name of its own, as a person may type it.
            const std::string own = base + "#" + std::to_string(2 + random() % 40);
            if (!owner.taken.count(own)) owner.Add(own);
        } else if (choice < 99) {
            if (owner.taken.empty()) continue;
            auto it = owner.taken.begin();
            std::advance(it, random() % owner.taken.size());
            owner.Remove(*it);
        } else {
            owner.Forget();
        }
    }
}

// The n-th name of one base takes a few looks, not n: ten thousand names
// of one base, then every other one removed and the gaps filled again.
TEST(NumberedNames, LooksAFewTimesForEachNameHoweverManyShareTheBase) {
    constexpr long kNames = 10000;
    Owner owner;
    for (long i = 0; i < kNames; ++i) owner.Add("L");
    EXPECT_EQ(owner.Add("L"), "L#" + std::to_string(kNames + 1));
    EXPECT_LE(owner.looks, 3 * (kNames + 1));

    owner.looks = 0;
    for (long n = 2; n <= kNames; n += 2) owner.Remove("L#" + std::to_string(n));
    for (long n = 2; n <= kNames; n += 2) ASSERT_EQ(owner.Add("L"), "L#" + std::to_string(n));
    EXPECT_EQ(owner.Add("L"), "L#" + std::to_string(kNames + 2));
    EXPECT_LE(owner.looks, 3 * (kNames / 2 + 1));
}

}  // namespace
