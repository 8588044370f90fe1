// The filter box's matching and its table of names, in plain types: Latin
// letters alike in either case, CP936 characters compared whole and a
// match only where a character starts, and a table that keeps answering
// right as rows are put, replaced and erased.
#include "TextFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NameTable.h"

namespace geo2d::desktop {
namespace {

struct ContainsCase {
    const char* name;
    std::string text;
    std::string filter;
    bool contains;
};

// Double-byte characters here are written as their CP936 bytes: 0x81 0x41
// and 0x81 0x61 are two different characters whose second bytes are the
// codes of 'A' and 'a'.
const ContainsCase kContainsCases[] = {
    {"SameCase", "Roads", "oad", true},
    {"OtherCase", "Roads", "ROADS", true},
    {"CapitalsInText", "MAIN ROADS", "main", true},
    {"Absent", "Roads", "rail", false},
    {"LongerThanText", "Ro", "Roads", false},
    {"EmptyFilterMatchesAll", "Roads", "", true},
    {"EmptyText", "", "a", false},
    {"ChineseWhole", "\xB1\xB1\xBE\xA9", "\xBE\xA9", true},  // 北京 contains 京
    {"ChineseNotFolded", "\x81\x41", "\x81\x61", false},
    {"ChineseFoldedNeither", "\x81\x61", "\x81\x41", false},
    {"NoMatchInsideACharacter", "\x81\x41", "a", false},
    {"NoMatchInsideACharacterSameCase", "x\x81\x41", "A", false},
    {"LetterAfterACharacter", "\x81\x81\x41", "a", true},
    {"MixedText", "Ring \xB1\xB1\xBE\xA9 road", "\xBE\xA9 ROAD", true},
    {"HalfACharacterIsNotIt", "\xB1\xB1\xBE\xA9", "\xBE", false},
    {"LoneLeadByteAtTheEnd", "Ab\x81", "B\x81", true},
};

class ContainsTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsTest, MatchesLatinLettersInEitherCaseAndCharactersWhole) {
    const ContainsCase& c = GetParam();
    EXPECT_EQ(TextFilter(c.filter).Contains(c.text), c.contains);
}

INSTANTIATE_TEST_SUITE_P(Texts, ContainsTest, ::testing::ValuesIn(kContainsCases),
                         [](const ::testing::TestParamInfo<ContainsCase>& info) { return std::string(info.param.name); });

TEST(TextFilterTest, MatchesTheDisplayNameTheAliasOrTheTypeName) {
    ObjectFacts facts;
    facts.displayName = "Roads";
    facts.alias = "Main roads";
    facts.typeName = "Vector layer";
    EXPECT_TRUE(TextFilter("ROADS").Matches(facts));
    EXPECT_TRUE(TextFilter("main").Matches(facts));
    EXPECT_TRUE(TextFilter("vector").Matches(facts));
    EXPECT_FALSE(TextFilter("point").Matches(facts));
}

std::vector<int> Ids(std::vector<ObjectHandle> found, const std::vector<int>& objects) {
    std::vector<int> ids;
    for (ObjectHandle handle : found) ids.push_back(static_cast<int>(static_cast<const int*>(handle) - objects.data()));
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(NameTableTest, FollowsRowsPutReplacedAndErased) {
    const std::vector<int> objects(6);
    auto at = [&](int i) -> ObjectHandle { return &objects[static_cast<size_t>(i)]; };
    NameTable table;
    table.Put(at(0), "Root", "Root", "Root type");
    table.Put(at(1), "Roads", "Roads", "Vector layer");
    table.Put(at(2), "Bridge", "Bridge", "Point");
    table.Put(at(3), "Ring road", "Ring road", "Point");
    table.Put(at(4), "Rivers", "Water", "Vector layer");
    EXPECT_EQ(Ids(table.Matching(TextFilter("road")), objects), (std::vector<int>{1, 3}));
    EXPECT_EQ(Ids(table.Matching(TextFilter("POINT")), objects), (std::vector<int>{2, 3}));
    EXPECT_EQ(Ids(table.Matching(TextFilter("water")), objects), (std::vector<int>{4}));
    EXPECT_EQ(table.Matching(TextFilter("")).size(), 5u);

    // A rename; then rows erased from the middle, the last row moving into
    // each place, and the moved rows still found and erased by their handles.
    table.Put(at(2), "Road bridge", "Road bridge", "Point");
    EXPECT_EQ(Ids(table.Matching(TextFilter("road")), objects), (std::vector<int>{1, 2, 3}));
    table.Erase(at(1));
    table.Erase(at(4));
    table.Erase(at(5));  // never put
    EXPECT_EQ(table.Size(), 3u);
    EXPECT_EQ(Ids(table.Matching(TextFilter("r")), objects), (std::vector<int>{0, 2, 3}));
    table.Erase(at(3));
    table.Put(at(4), "Lakes", "", "Vector layer");
    EXPECT_EQ(Ids(table.Matching(TextFilter("vector")), objects), (std::vector<int>{4}));
    EXPECT_EQ(Ids(table.Matching(TextFilter("o")), objects), (std::vector<int>{0, 2, 4}));
    table.Clear();
    EXPECT_TRUE(table.Matching(TextFilter("")).empty());
}

}  // namespace
}  // namespace geo2d::desktop
