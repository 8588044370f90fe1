// OBJECT words: paths of display names (with "\/" for a '/' of a name),
// short ids, and the messages for what answers to nothing or to several.
#include "ObjectIndex.h"

#include <gtest/gtest.h>

namespace geo2d::host {
namespace {

// Runs the path splitter and the index on small inputs with known answers. The first test needs no
// tree and checks splitting and escaping against each other. The fixture tests share a tree of
// five containers, whose ids follow from the order they are added in, and put words to Resolve
// with that tree's root. The last test asks for ids of its own choosing and checks which ones are
// granted, forgotten and granted again.
TEST(ObjectIndex, SplitsPathsAndKeepsEscapedSlashes) {
    struct Case {
        std::string path;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"/", {}},
        {"/Roads", {"Roads"}},
        {"/Roads/Bridges", {"Roads", "Bridges"}},
        {"/a\\/b/c", {"a/b", "c"}},
        {"/back\\\\slash", {"back\\slash"}},
        {"/..", {".."}},
        {"/道路/桥", {"道路", "桥"}},
        // 0x5C as the second byte of a double-byte character is no escape.
        {"/\x95\x5C/x", {"\x95\x5C", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitObjectPath(c.path), c.parts) << c.path;
        std::string rebuilt;
        // Escaping each part and splitting the result must give the same parts back. The case "/"
        // has no parts, so rebuilt stays empty and "/" is split in its place.
        for (const std::string& part : c.parts) rebuilt += "/" + EscapePathPart(part);
        EXPECT_EQ(SplitObjectPath(rebuilt.empty() ? "/" : rebuilt), c.parts) << c.path;
    }
}

class ObjectIndexTree : public ::testing::Test {
protected:
    ObjectIndexTree() : root("root", "{R}") {
        roads = new VESK::Container("roads0", "{L}");
        roads->setDisplayName("Roads");
        root.addChild(roads);
        twinA = new VESK::Container("a1", "{L}");
        twinA->setDisplayName("Twin");
        root.addChild(twinA);
        twinB = new VESK::Container("b2", "{L}");
        twinB->setDisplayName("Twin");
        root.addChild(twinB);
        slashed = new VESK::Container("s3", "{L}");
        slashed->setDisplayName("a/b");
        roads->addChild(slashed);
        // The order here fixes the ids the tests rely on: root #0, roads #1, twinA #2, twinB #3,
        // slashed #4.
        for (VESK::PluginBase* object : {static_cast<VESK::PluginBase*>(&root), static_cast<VESK::PluginBase*>(roads),
                                         static_cast<VESK::PluginBase*>(twinA), static_cast<VESK::PluginBase*>(twinB),
                                         static_cast<VESK::PluginBase*>(slashed)})
            index.Add(object);
    }

    VESK::Container root;
    VESK::Container* roads;
    VESK::Container* twinA;
    VESK::Container* twinB;
    VESK::Container* slashed;
    ObjectIndex index;
};

TEST_F(ObjectIndexTree, ResolvesPathsAndIds) {
    std::string error;
    EXPECT_EQ(index.Resolve(&root, "/", &error), &root);
    EXPECT_EQ(index.Resolve(&root, "/Roads", &error), roads);
    EXPECT_EQ(index.Resolve(&root, "/Roads/a\\/b", &error), slashed);
    EXPECT_EQ(index.Resolve(&root, "#2", &error), twinA);
    EXPECT_EQ(ObjectIndex::PathOf(slashed), "/Roads/a\\/b");
}

TEST_F(ObjectIndexTree, SaysWhyAWordNamesNothingOrSeveral) {
    struct Case {
        std::string word;
        std::string message;
    };
    // In "/Roads/a/b" the unescaped '/' splits the name "a/b" in two, so the search stops at "a"
    // and the message gives the path only up to there.
    const Case cases[] = {
        {"/Nope", "no object at /Nope"},
        {"/Roads/a/b", "no object at /Roads/a"},
        {"/Twin", "names 2 objects (#2 #3): use a short id"},
        {"#99", "no object has the id #99"},
        {"Roads", "is not an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(index.Resolve(&root, c.word, &error), nullptr) << c.word;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.word << " gave: " << error;
    }
}

TEST_F(ObjectIndexTree, KeptIdsAreHonouredAndNeverGivenTwice) {
    VESK::Container later("later", "{L}");
    VESK::Container clash("clash", "{L}");
    EXPECT_EQ(index.Add(&later, 40), 40);
    // 40 is taken, so clash gets the next id, which granting 40 had moved on to 41.
    EXPECT_EQ(index.Add(&clash, 40), 41);
    index.Forget(&later);
    std::string error;
    EXPECT_EQ(index.Resolve(&root, "#40", &error), nullptr);
    EXPECT_EQ(index.IdOf(&later), -1);
    // A forgotten id may be kept again by the object that comes back with it.
    EXPECT_EQ(index.Add(&later, 40), 40);
    EXPECT_EQ(index.Resolve(&root, "#40", &error), &later);
    // Ids are an array: one no workspace of ours could hold is no wish.
    VESK::Container absurd("absurd", "{L}");
    // 999999999 lies beyond 2^24 (16777216), so the next id is given: 42, since taking 40 again
    // did not set the count back.
    EXPECT_EQ(index.Add(&absurd, 999999999), 42);
    EXPECT_EQ(index.Resolve(&root, "#42", &error), &absurd);
    // These containers are locals and die before the fixture's index, which would otherwise keep
    // pointers to them.
    for (VESK::Container* object : {&later, &clash, &absurd}) index.Forget(object);
}

}  // namespace
}  // namespace geo2d::host
