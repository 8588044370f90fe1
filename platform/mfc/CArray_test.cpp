// CArray: indices, the standard growth, and elements that own memory moving
// correctly when the array grows or shifts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxtempl.h"

namespace {

TEST(CArrayTest, AddAnswersIndicesAndGrowsByTheStandardSteps) {
    CArray<int, int> numbers;
    std::vector<INT_PTR> capacities;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(numbers.Add(i * 3), i);
        if (capacities.empty() || capacities.back() != numbers.GetAllocatedSize())
            capacities.push_back(numbers.GetAllocatedSize());
    }
    // An eighth of the size, but at least 4 elements at a time.
    EXPECT_EQ(capacities, (std::vector<INT_PTR>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63, 70, 78, 87, 97, 109}));
    EXPECT_EQ(numbers.GetSize(), 100);
    EXPECT_EQ(numbers.GetCount(), 100);
    EXPECT_EQ(numbers[99], 297);
    EXPECT_EQ(numbers.GetAt(7), 21);
    numbers.RemoveAll();
    EXPECT_EQ(numbers.GetSize(), 0);
    EXPECT_EQ(numbers.GetAllocatedSize(), 0);
}

TEST(CArrayTest, StringElementsSurviveGrowthShiftsAndAnElementAddedFromItself) {
    CArray<std::string, const std::string&> keys;
    const std::string longKey = "{AB2951D6-ED6C-47ff-8A19-855392E76BFB}";
    keys.Add(longKey);
    for (int i = 0; i < 40; ++i) keys.Add(keys[0]);  // the argument lives in the array being grown
    EXPECT_EQ(keys.GetSize(), 41);
    EXPECT_EQ(keys[40], longKey);

    keys.InsertAt(1, "first");
    keys.RemoveAt(2, 39);
    ASSERT_EQ(keys.GetSize(), 3);
    EXPECT_EQ(keys[0], longKey);
    EXPECT_EQ(keys[1], "first");
    EXPECT_EQ(keys[2], longKey);

    keys.SetSize(5);
    EXPECT_EQ(keys[4], "");
    keys.SetSize(1);
    EXPECT_EQ(keys.GetSize(), 1);
    keys.SetAtGrow(3, "grown");
    EXPECT_EQ(keys.GetSize(), 4);
    EXPECT_EQ(keys[3], "grown");
    keys.FreeExtra();
    EXPECT_EQ(keys.GetAllocatedSize(), 4);
}

}  // namespace
