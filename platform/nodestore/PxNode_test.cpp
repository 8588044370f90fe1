// The node handle against every kind of store: paths, names, URLs, aliases,
// values, handle lifetimes, the sub-node cursor under removal, and nested
// store acquisition.
#include "pxnode/PxNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/nodestore/NodeStore.h"
#include "platform/nodestore/NodeStoreTestSupport.h"
#include "platform/nodestore/StoreRows.h"

namespace geo2d::nodestore::testing {
namespace {

using PxNodeTest = StoreTest;

// The library splits an rpk URL as: scheme, ':', two bytes it skips,
// segment1 up to '/', segment2 up to '/', and the remainder.
std::vector<std::string> SplitRpk(const std::string& url) {
    std::string s = url.substr(6);
    size_t first = s.find('/');
    std::string segment1 = s.substr(0, first);
    s = first == std::string::npos ? std::string() : s.substr(first + 1);
    size_t second = s.find('/');
    return {segment1, second == std::string::npos ? std::string() : s.substr(0, second),
            second == std::string::npos ? s : s.substr(second + 1)};
}

// Builds a chain three nodes deep and asks each level, the top included, for its path, name and
// URL, then goes back from the reported path to a node.
TEST_P(PxNodeTest, PathsNamesAndUrlsFollowTheTree) {
    Make("/", "Roads");
    Make("/Roads", "Bridges");
    Make("/Roads/Bridges", "Stone");
    struct Case {
        const char* path;
        const char* name;
        const char* url;
        // What SplitRpk must return for the URL. A node directly under the top has its name in the
        // third part, not the second; from the second level down the first path name moves to the
        // middle.
        std::vector<std::string> parts;
    } cases[] = {
        {"/", "", "rpk://_PxWorkSpace/", {"_PxWorkSpace", "", ""}},
        {"/Roads", "Roads", "rpk://_PxWorkSpace/Roads", {"_PxWorkSpace", "", "Roads"}},
        {"/Roads/Bridges", "Bridges", "rpk://_PxWorkSpace/Roads/Bridges", {"_PxWorkSpace", "Roads", "Bridges"}},
        {"/Roads/Bridges/Stone", "Stone", "rpk://_PxWorkSpace/Roads/Bridges/Stone",
         {"_PxWorkSpace", "Roads", "Bridges/Stone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CPxNode node = At(c.path);
        CString path, name, url;
        EXPECT_GT(node.GetPxPath(path), 0);
        EXPECT_GT(node.GetName(name), 0);
        EXPECT_GT(node.GetURL(url), 0);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(SplitRpk(url.str()), c.parts);
        // The path a node reports leads back to the same node.
        CPxNode again;
        ASSERT_GT(again.OpenPath(kWorkspaceStore, path), 0);
        CString againPath;
        again.GetPxPath(againPath);
        EXPECT_EQ(againPath, path);
    }
    // Open and CreateSubNode may bind the very handle they start from.
    CPxNode walker = At("/Roads");
    // Works because Open copies the parent's store, id and store name before it unbinds the handle
    // it is called on, which here is the parent itself.
    EXPECT_GT(walker.Open(&walker, "Bridges"), 0);
    // CreateChild likewise reads its own store and id before it unbinds the child. Were the order
    // reversed, the walker would lose the parent it is about to create under.
    EXPECT_GT(walker.CreateSubNode("Deep", walker), 0);
    CString path;
    walker.GetPxPath(path);
    EXPECT_EQ(path, "/Roads/Bridges/Deep");
}

// A handle bound by an id read from the store's rows reaches that node, and
// no other once it is gone.
TEST_P(PxNodeTest, AHandleBoundByAReadIdReachesThatNodeOnly) {
    CPxNode top, roads;
    ASSERT_GT(top.OpenPath(kWorkspaceStore, "/"), 0);
    ASSERT_GT(top.CreateSubNode("Roads", roads), 0);
    roads.SetAliasName("Main roads");
    StoreRows rows;
    ASSERT_TRUE(FindStore(kWorkspaceStore)->ReadRows(rows, nullptr));
    // The top node counts as a row too, so the two rows are the top and "Roads", and index 1 is
    // used below as the id of "Roads".
    ASSERT_EQ(rows.nodes.size(), 2u);
    CPxNode read;
    // OpenReadNode checks the store and that the id isn't the "no node" one, but not that the node
    // exists. Its success proves little by itself; the path and alias read next show which node
    // was reached.
    ASSERT_GT(read.OpenReadNode(kWorkspaceStore, rows.nodes[1].id), 0);
    CString path, alias;
    read.GetPxPath(path);
    read.GetAliasName(alias);
    EXPECT_EQ(path.str(), "/Roads");
    EXPECT_EQ(alias.str(), "Main roads");
    // A failed OpenReadNode has already unbound the handle, which is why it is bound once more
    // below before the node is removed.
    EXPECT_EQ(read.OpenReadNode("no such store", rows.nodes[1].id), 0);
    EXPECT_EQ(read.OpenReadNode(kWorkspaceStore, 0), 0);
    ASSERT_GT(read.OpenReadNode(kWorkspaceStore, rows.nodes[1].id), 0);
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    ASSERT_NE(store, nullptr);
    store->Remove("/Roads");
    ReleasePlexor(kWorkspaceStore);
    CPxNode again;
    // The new node takes the same name and path right after the most recently created node went. A
    // store that gave out the freed id again would bring the old handle back to life on this node.
    top.CreateSubNode("Roads", again);
    EXPECT_FALSE(read.IsBound());
    // The store is still mounted with the same serial, so BoundStore succeeds here and the refusal
    // has to come from the store not knowing the id.
    EXPECT_EQ(read.SetAliasName("stale"), 0);
}

// Each bad path is tried both for opening and for removing, and the dumps taken before and after
// must be equal, so a refused call may not have changed the tree on its way.
TEST_P(PxNodeTest, MalformedPathsAndNamesReachNoNode) {
    Make("/", "Roads");
    Make("/Roads", "Bridges");
    const std::string before = DumpStore(kWorkspaceStore);
    // Doubled and trailing slashes are not folded, ".." is not resolved, letter case counts, and
    // "/Road" must not match "/Roads" by its beginning.
    const char* badPaths[] = {"//Roads", "/Roads/", "/Roads//Bridges", "/Roads/Bridges/..", "/roads", "/Road"};
    for (const char* path : badPaths) {
        CPxNode node;
        EXPECT_EQ(node.OpenPath(kWorkspaceStore, path), 0) << path;
        EXPECT_FALSE(node.IsBound()) << path;
        CPlexor* store = AcquirePlexor(kWorkspaceStore);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Remove(path), 0) << path;
        ReleasePlexor(kWorkspaceStore);
    }
    CPxNode node;
    EXPECT_EQ(node.OpenPath(nullptr, "/"), 0);
    EXPECT_EQ(node.OpenPath("NoSuchStore", "/"), 0);
    EXPECT_EQ(node.OpenPath(kWorkspaceStore, nullptr), 0);
    CPxNode top = Top();
    // Open takes a single name, not a path: the text is looked up whole among the direct
    // sub-nodes, and no name may hold a '/'.
    EXPECT_EQ(node.Open(&top, "Roads/Bridges"), 0);
    // The top node's own name is empty, so an empty text must not lead to it.
    EXPECT_EQ(node.Open(&top, ""), 0);
    EXPECT_EQ(node.Open(&top, nullptr), 0);
    EXPECT_EQ(node.Open(nullptr, "Roads"), 0);
    EXPECT_EQ(DumpStore(kWorkspaceStore), before);
}

TEST_P(PxNodeTest, CreateSubNodeRefusesBadNamesAndLeavesTheChildUnbound) {
    Make("/", "Roads");
    const std::string before = DumpStore(kWorkspaceStore);
    // An empty name, names holding a '/', and last a name that a sibling already has.
    const char* refused[] = {"", "a/b", "../x", "/", "Roads"};
    CPxNode top = Top();
    for (const char* name : refused) {
        // The child starts out bound to a live node, so that finding it unbound afterwards shows
        // CreateSubNode let go of it even though it failed.
        CPxNode child = At("/Roads");
        EXPECT_EQ(top.CreateSubNode(name, child), 0) << name;
        EXPECT_FALSE(child.IsBound()) << name;
    }
    CPxNode child;
    EXPECT_EQ(top.CreateSubNode(nullptr, child), 0);
    CPxNode unbound;
    EXPECT_EQ(unbound.CreateSubNode("x", child), 0);
    EXPECT_EQ(top.GetSubNodeNum(1), 1);
    EXPECT_EQ(DumpStore(kWorkspaceStore), before);
}

// Quotes, semicolons, SQL wildcards, path-like names, printf directives and
// CP936 double-byte texts are plain bytes: each lands on its own node only,
// comes back exactly, and (in the file) survives reopening.
TEST_P(PxNodeTest, TrickyTextsAreStoredAsPlainData) {
    // None of these holds a '/', the one character here that would get a name refused. Hence ".."
    // is a valid name while "../x" is not.
    const std::vector<std::string> texts = {
        "二维图层",  "道路 \"桥梁\"", "it's", "a'; DROP TABLE node; --", "100%", "%", "_", "..", "%s%n%d",
        "back\\slash", "\xB4\xF2\xBF\xAA", "\x81\x40\xFE\xFE", " lead and trail ", "x*?[]"};
    CPxNode top = Top();
    for (const std::string& text : texts) {
        CPxNode node;
        ASSERT_GT(top.CreateSubNode(text.c_str(), node), 0) << text;
        EXPECT_GT(node.SetAliasName(text.c_str()), 0);
        // The text serves as key and as part of the value, and a second value has a fixed key, so
        // a text that spilled over into another row or column would show up in one of the reads
        // below.
        EXPECT_GT(node.SetValue(text.c_str(), (text + "=" + text).c_str(), nullptr), 0);
        EXPECT_GT(node.SetValue("plain", text.c_str(), nullptr), 0);
    }
    Reopen();
    // A handle carries the serial of the mount it was bound to, so it is bound anew after the
    // store has been reopened.
    top = Top();
    EXPECT_EQ(top.GetSubNodeNum(1), static_cast<long>(texts.size()));
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CPxNode node;
        ASSERT_GT(node.Open(&top, text.c_str()), 0);
        CString name, alias, value, plain, names;
        node.GetName(name);
        node.GetAliasName(alias);
        EXPECT_GT(node.GetValue(text.c_str(), value), 0);
        node.GetValue("plain", plain);
        node.GetValueNames(names);
        EXPECT_EQ(name.str(), text);
        EXPECT_EQ(alias.str(), text);
        EXPECT_EQ(value.str(), text + "=" + text);
        EXPECT_EQ(plain.str(), text);
        // Each name is followed by a zero byte, the last one included, and the names come in the
        // order they were set.
        EXPECT_EQ(names.str(), text + std::string(1, '\0') + "plain" + std::string(1, '\0'));
    }
    // A wildcard name finds only itself.
    CPxNode node;
    // Each of these would hit a stored name under looser matching: "10%" as a pattern fits "100%",
    // "." is the beginning of "..", and "IT'S" equals "it's" if case is ignored.
    EXPECT_EQ(node.Open(&top, "10%"), 0);
    EXPECT_EQ(node.Open(&top, "."), 0);
    EXPECT_EQ(node.Open(&top, "IT'S"), 0);
}

// Setting a key that exists replaces its value in place, while removing a key and setting it again
// moves it to the end.
TEST_P(PxNodeTest, ValuesKeepTheOrderTheyWereFirstSetIn) {
    CPxNode node = Make("/", "Layer");
    EXPECT_GT(node.SetValue("STATE", "visible", nullptr), 0);
    EXPECT_GT(node.SetValue("CheckChange", "true", nullptr), 0);
    EXPECT_GT(node.SetValue("Extra", "", nullptr), 0);
    EXPECT_GT(node.SetValue("STATE", "unvisible", "reserved"), 0);
    EXPECT_GT(node.RemoveValue("CheckChange"), 0);
    EXPECT_GT(node.SetValue("CheckChange", "false", nullptr), 0);
    Reopen();
    node = At("/Layer");
    CString names, value("untouched");
    node.GetValueNames(names);
    // The length is passed because the text holds zero bytes and would otherwise be cut after
    // "STATE": 6 bytes for STATE, 6 for Extra and 12 for CheckChange, zeros included, make 24.
    EXPECT_EQ(names.str(), std::string("STATE\0Extra\0CheckChange\0", 24));
    node.GetValue("STATE", value);
    EXPECT_EQ(value, "unvisible");
    node.GetValue("Extra", value);
    EXPECT_EQ(value, "");

    CString kept("kept");
    // GetValue assigns its output after the lookup has succeeded, so a missing key leaves the
    // caller's text alone. An empty value, as for "Extra" above, is a success and does overwrite
    // it.
    EXPECT_EQ(node.GetValue("Missing", kept), 0);
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(node.GetValue(nullptr, kept), 0);
    EXPECT_EQ(node.RemoveValue("Missing"), 0);
    EXPECT_EQ(node.RemoveValue(nullptr), 0);
    EXPECT_EQ(node.SetValue(nullptr, "x", nullptr), 0);
    EXPECT_EQ(node.SetValue("", "x", nullptr), 0);
    EXPECT_EQ(node.SetValue("Key", nullptr, nullptr), 0);
    node.GetValueNames(names);
    // Still the same 24 bytes, so none of the refused calls above left a key behind.
    EXPECT_EQ(names.GetLength(), 24);
}

// Covers the three states a URL can be in: none of its own, one with text, and one that is empty.
// The last must survive reopening without being taken for the first.
TEST_P(PxNodeTest, AliasesAndOwnUrlsAreKept) {
    CPxNode roads = Make("/", "Roads");
    CPxNode scan = Make("/Roads", "Scan");
    CPxNode blank = Make("/Roads", "Blank");
    CString alias("x");
    EXPECT_GT(roads.GetAliasName(alias), 0);
    EXPECT_EQ(alias, "");
    EXPECT_GT(roads.SetAliasName("道路"), 0);
    EXPECT_EQ(roads.SetAliasName(nullptr), 0);
    EXPECT_GT(scan.SetURL("file:///data/scan.tif"), 0);
    // An empty text is stored as the node's own URL; a null pointer would take the own URL away
    // instead.
    EXPECT_GT(blank.SetURL(""), 0);
    Reopen();
    roads = At("/Roads");
    scan = At("/Roads/Scan");
    blank = At("/Roads/Blank");
    roads.GetAliasName(alias);
    EXPECT_EQ(alias, "道路");
    CString url("x");
    EXPECT_GT(scan.GetURL(url), 0);
    EXPECT_EQ(url, "file:///data/scan.tif");
    EXPECT_GT(blank.GetURL(url), 0);
    EXPECT_EQ(url, "");
    // Taking the own URL away gives the node its rpk URL back.
    EXPECT_GT(scan.SetURL(nullptr), 0);
    scan.GetURL(url);
    EXPECT_EQ(url, "rpk://_PxWorkSpace/Roads/Scan");
    // The path is the store's, whatever URL the node has.
    CString path;
    blank.GetPxPath(path);
    EXPECT_EQ(path, "/Roads/Blank");
}

TEST_P(PxNodeTest, CopiesNameTheSameNodeAndDestroyingThemChangesNothing) {
    CPxNode original = Make("/", "Roads");
    {
        CPxNode copy(original);
        CPxNode assigned;
        assigned = copy;
        // Written through one copy and read through another handle further down: a handle holds
        // just the store name, serial, node id and cursor, so all copies look at the same stored
        // data.
        EXPECT_GT(copy.SetAliasName("from copy"), 0);
        EXPECT_GT(assigned.SetValue("k", "from assigned", nullptr), 0);
        // Assigned to itself through a reference, as generic code may.
        CPxNode& same = assigned;
        assigned = same;
        EXPECT_TRUE(assigned.IsBound());
    }
    CString alias, value;
    original.GetAliasName(alias);
    original.GetValue("k", value);
    EXPECT_EQ(alias, "from copy");
    EXPECT_EQ(value, "from assigned");
    EXPECT_TRUE(original.IsBound());
    // The copies went out of scope above, and the node they named is still there and still the
    // only one.
    EXPECT_EQ(Top().GetSubNodeNum(1), 1);
}

// Every call on a handle that names no live node fails cleanly and leaves
// the output as it was (the cursor calls empty it).
TEST_P(PxNodeTest, HandlesWithoutALiveNodeFailEveryCall) {
    using Call = std::function<long(CPxNode&, CString&)>;
    // One entry per call that must fail. The entries that have no output ignore the second
    // argument, and the last two use the dead handle as the parent of a fresh one.
    const std::vector<std::pair<const char*, Call>> calls = {
        {"GetURL", [](CPxNode& n, CString& s) { return n.GetURL(s); }},
        {"GetPxPath", [](CPxNode& n, CString& s) { return n.GetPxPath(s); }},
        {"GetAliasName", [](CPxNode& n, CString& s) { return n.GetAliasName(s); }},
        {"SetAliasName", [](CPxNode& n, CString&) { return n.SetAliasName("a"); }},
        {"SetValue", [](CPxNode& n, CString&) { return n.SetValue("STATE", "visible", nullptr); }},
        {"GetValue", [](CPxNode& n, CString& s) { return n.GetValue("STATE", s); }},
        {"RemoveValue", [](CPxNode& n, CString&) { return n.RemoveValue("STATE"); }},
        {"GetValueNames", [](CPxNode& n, CString& s) { return n.GetValueNames(s); }},
        {"GetSubNodeNum", [](CPxNode& n, CString&) { return n.GetSubNodeNum(1); }},
        {"SetURL", [](CPxNode& n, CString&) { return n.SetURL("file:///x"); }},
        {"GetName", [](CPxNode& n, CString& s) { return n.GetName(s); }},
        {"CreateSubNode", [](CPxNode& n, CString&) { CPxNode c; return n.CreateSubNode("c", c); }},
        {"Open as parent", [](CPxNode& n, CString&) { CPxNode c; return c.Open(&n, "Child"); }},
    };
    auto checkDead = [&calls](CPxNode& handle, const char* kind) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(handle.IsBound());
        for (const auto& call : calls) {
            CString out("kept");
            EXPECT_LE(call.second(handle, out), 0) << call.first;
            EXPECT_EQ(out, "kept") << call.first;
        }
        // FirstSubNode goes through NextSubNode, which empties the name before it looks for the
        // store, so the name is cleared even when there is no store to ask.
        CString name("kept");
        EXPECT_LE(handle.FirstSubNode(name), 0);
        EXPECT_EQ(name, "");
        name = "kept";
        EXPECT_LE(handle.NextSubNode(name), 0);
        EXPECT_EQ(name, "");
    };

    CPxNode unbound;
    checkDead(unbound, "never bound");

    CPxNode layer = Make("/", "Layer");
    // Without a "Child" beneath the layer, the "Open as parent" call would fail on a live node too
    // and prove nothing.
    Make("/Layer", "Child");
    CPxNode child = At("/Layer/Child");
    CPxNode copy(layer);
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    ASSERT_NE(store, nullptr);
    EXPECT_GT(store->Remove("/Layer"), 0);
    ReleasePlexor(kWorkspaceStore);
    checkDead(layer, "removed node");
    checkDead(copy, "copy of a removed node");
    checkDead(child, "node beneath a removed node");

    // A new node at the same path is a different node: the old handles
    // don't reach it.
    CPxNode fresh = Make("/", "Layer");
    // The child is made again as well, so that a handle which found its node by path rather than
    // by id would succeed here and be noticed.
    Make("/Layer", "Child");
    checkDead(layer, "removed node, path taken again");
    CString names;
    fresh.GetValueNames(names);
    // The calls on the old handle included SetValue for "STATE"; an empty list shows it did not
    // land on the new node.
    EXPECT_EQ(names, "");

    CPxNode bound = At("/Layer");
    layer.Unbind();
    checkDead(layer, "unbound again");
    UnmountAll();
    checkDead(bound, "store unmounted");
    // The handle's store name now finds a mounted store again. The serial compared in BoundStore
    // turns the handle away before its id, which means nothing in another store, is looked up.
    ASSERT_TRUE(MountMemoryStore(kWorkspaceStore));
    checkDead(bound, "another store mounted under the same name");
}

struct WalkCase {
    // Becomes part of the test's name, so it must be unique in the table and use characters
    // GoogleTest accepts there.
    const char* name;
    // Which of the seven sub-nodes keep a URL of another scheme (and so stay).
    std::vector<int> keep;
};

// GoogleTest finds this by argument lookup and prints the case by name in its messages instead of
// as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// Runs each walk case on each kind of store. TearDown unmounts before the members are destroyed,
// so a store file is let go while m_dir still exists.
class RemovingWalkTest : public ::testing::TestWithParam<std::tuple<StoreKind, WalkCase>> {
protected:
    void SetUp() override {
        std::string error;
        bool mounted = std::get<0>(GetParam()) == StoreKind::Memory
                           ? MountMemoryStore(kWorkspaceStore, &error)
                           : MountSqliteStore(kWorkspaceStore, m_dir.File("walk.g2d"), error);
        ASSERT_TRUE(mounted) << error;
    }
    void TearDown() override { UnmountAll(); }
    ScratchDir m_dir;
};

// The library counts the sub-nodes once and removes as it walks: every
// sub-node must still be named exactly once, whatever is removed.
TEST_P(RemovingWalkTest, VisitsEverySubNodeOnce) {
    const WalkCase& c = std::get<1>(GetParam());
    CPxNode root;
    ASSERT_GT(root.OpenPath(kWorkspaceStore, "/"), 0);
    CPxNode layer;
    ASSERT_GT(root.CreateSubNode("Root", layer), 0);
    // Deliberately not in alphabetical order, so a walk that sorted by name instead of by creation
    // would fail. WalkCase::keep holds indexes into this list: {1, 3, 5} keeps "a", "b" and "c".
    std::vector<std::string> names = {"g", "a", "f", "b", "e", "c", "d"};
    std::vector<std::string> kept;
    for (size_t i = 0; i < names.size(); ++i) {
        CPxNode sub, grandChild;
        ASSERT_GT(layer.CreateSubNode(names[i].c_str(), sub), 0);
        ASSERT_GT(sub.CreateSubNode("inner", grandChild), 0);
        bool keep = std::find(c.keep.begin(), c.keep.end(), static_cast<int>(i)) != c.keep.end();
        if (keep) {
            sub.SetURL(("file:///" + names[i]).c_str());
            kept.push_back(names[i]);
        }
    }
    // The walk must report all seven names in creation order in every case, including those it
    // removed on the way.
    EXPECT_EQ(RemovingWalk(layer, kWorkspaceStore), names);
    CString name;
    std::vector<std::string> left;
    for (long i = 0, n = layer.GetSubNodeNum(1); i < n; ++i) {
        if (i == 0) layer.FirstSubNode(name); else layer.NextSubNode(name);
        left.push_back(name.str());
    }
    EXPECT_EQ(left, kept);
    CPxNode inner;
    // "g" is the first sub-node, so its child can be reached exactly when "g" was kept. The check
    // for an empty list comes first because kept[0] doesn't exist when everything was removed.
    EXPECT_EQ(inner.OpenPath(kWorkspaceStore, "/Root/g/inner") > 0, !kept.empty() && kept[0] == "g");
    EXPECT_TRUE(layer.IsBound());
}

const WalkCase kWalkCases[] = {
    {"RemoveNone", {0, 1, 2, 3, 4, 5, 6}},
    {"RemoveEveryOne", {}},
    {"RemoveEveryOther", {1, 3, 5}},
    {"KeepEveryOther", {0, 2, 4, 6}},
    {"KeepOnlyTheLast", {6}},
};

INSTANTIATE_TEST_SUITE_P(Walks, RemovingWalkTest,
                         ::testing::Combine(::testing::ValuesIn(StoreKindsOfThisBuild()),
                                            ::testing::ValuesIn(kWalkCases)),
                         [](const auto& info) {
                             // Gives names such as "Memory_RemoveNone" or
                             // "Sqlite_KeepOnlyTheLast".
                             return std::string(std::get<0>(info.param) == StoreKind::Memory ? "Memory" : "Sqlite") +
                                    "_" + std::get<1>(info.param).name;
                         });

TEST_P(PxNodeTest, CursorBelongsToItsHandle) {
    CPxNode layer = Make("/", "Layer");
    for (const char* name : {"a", "b", "c", "d"}) Make("/Layer", name);
    // Copied before the walk begins, so its cursor key is still 0 and its first NextSubNode names
    // "a", however far the original has gone.
    CPxNode other(layer);
    CString name;
    EXPECT_GT(layer.FirstSubNode(name), 0);
    EXPECT_EQ(name, "a");
    EXPECT_GT(layer.NextSubNode(name), 0);
    EXPECT_EQ(name, "b");
    // A copy starts where the original stood; another handle walks alone.
    CPxNode copy(layer);
    EXPECT_GT(copy.NextSubNode(name), 0);
    EXPECT_EQ(name, "c");
    EXPECT_GT(other.NextSubNode(name), 0);
    EXPECT_EQ(name, "a");
    // A sub-node removed ahead of the cursor is not named; one created
    // during the walk comes at its end.
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    store->Remove("/Layer/c");
    ReleasePlexor(kWorkspaceStore);
    Make("/Layer", "e");
    std::vector<std::string> rest;
    while (layer.NextSubNode(name) > 0) rest.push_back(name.str());
    // The original still stands on "b". "c" went before it was reached, and "e" got a later order
    // key than "d".
    EXPECT_EQ(rest, (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(name, "");
    // A step that finds nothing leaves the cursor where it was, so asking again at the end gives
    // the same answer and doesn't start over.
    EXPECT_EQ(layer.NextSubNode(name), 0);
}

// Many siblings removed in a scattered order while a cursor walks them,
// names taken again after their nodes went, and texts long enough to need
// more than one byte for their length: what the walk, the count, the lookup
// by name and the values say must agree with what is left.
TEST_P(PxNodeTest, ManySiblingsComeAndGoWhileTheWalkAndTheLookupsStayRight) {
    CPxNode layer = Make("/", "Layer");
    const std::string longText(300, 'x');
    for (int i = 0; i < 200; ++i) {
        CPxNode child = Make("/Layer", ("s" + std::to_string(i)).c_str());
        child.SetValue("Text", (longText + std::to_string(i)).c_str(), nullptr);
    }
    CString name;
    EXPECT_GT(layer.FirstSubNode(name), 0);
    EXPECT_EQ(name, "s0");
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    std::vector<std::string> kept;
    for (int i = 0; i < 200; ++i) {
        const std::string child = "s" + std::to_string(i);
        // Keeps s1, s5 and so on up to s197, which makes 50 names. s0 stays too, but the cursor
        // has already passed it, so it isn't in the list.
        if (i % 4 == 1) {
            kept.push_back(child);
        } else if (i > 0) {
            EXPECT_GT(store->Remove(("/Layer/" + child).c_str()), 0) << child;
        }
    }
    ReleasePlexor(kWorkspaceStore);
    // Names of removed nodes are free again; the new nodes come last.
    for (const char* again : {"s2", "s0x", "s150"}) {
        Make("/Layer", again);
        kept.emplace_back(again);
    }
    std::vector<std::string> walked;
    while (layer.NextSubNode(name) > 0) walked.push_back(name.str());
    EXPECT_EQ(walked, kept);
    // 50 survivors and 3 new nodes are in the list; the one added is s0, giving 54.
    EXPECT_EQ(layer.GetSubNodeNum(1), static_cast<long>(kept.size() + 1));
    Reopen();
    layer = At("/Layer");
    for (int i : {1, 5, 197}) {
        CPxNode child;
        ASSERT_GT(child.Open(&layer, ("s" + std::to_string(i)).c_str()), 0) << i;
        CString value;
        child.GetValue("Text", value);
        EXPECT_EQ(value.str(), longText + std::to_string(i));
    }
    CPxNode gone;
    EXPECT_EQ(gone.Open(&layer, "s3"), 0);
    CString value("untouched");
    // "s2" is a new node under an old name, so the text set on its predecessor must not show
    // through.
    EXPECT_EQ(At("/Layer/s2").GetValue("Text", value), 0);
}

// A walk that has taken its first steps sees every change made to the tree
// after them: a store that reads sub-nodes ahead must not answer from what
// it read before the change.
TEST_P(PxNodeTest, AWalkSeesWhatChangesAfterItsFirstSteps) {
    struct Case {
        const char* name;
        std::function<void(CPlexor& store)> change;
        std::vector<std::string> restOfWalk;
        // Null where the walk never gets to "c3"; the URL text then stays empty.
        const char* urlOfC3;
    };
    const Case cases[] = {
        {"a sub-node added", [&](CPlexor&) { Make("/P", "new"); }, {"c2", "c3", "c4", "new"}, "rpk://_PxWorkSpace/P/c3"},
        {"a later sub-node removed", [](CPlexor& store) { store.Remove("/P/c3"); }, {"c2", "c4"}, nullptr},
        {"a later sub-node given its own URL", [&](CPlexor&) { At("/P/c3").SetURL("own"); }, {"c2", "c3", "c4"}, "own"},
        {"the walked node removed", [](CPlexor& store) { store.Remove("/P"); }, {}, nullptr},
        {"the sub-node just walked removed", [](CPlexor& store) { store.Remove("/P/c1"); }, {"c2", "c3", "c4"},
         "rpk://_PxWorkSpace/P/c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPxNode walked = Make("/", "P");
        for (const char* child : {"c0", "c1", "c2", "c3", "c4"}) Make("/P", child);
        CString name;
        ASSERT_GT(walked.FirstSubNode(name), 0);
        ASSERT_GT(walked.NextSubNode(name), 0);
        // Two steps in, the cursor holds the order key of "c1". The last case removes that very
        // node, and the walk must still go on with "c2".
        ASSERT_EQ(name, "c1");
        CPlexor* store = AcquirePlexor(kWorkspaceStore);
        ASSERT_NE(store, nullptr);
        c.change(*store);
        std::vector<std::string> rest;
        CPxNode c3;
        CString url;
        while (walked.NextSubNode(name) > 0) {
            rest.push_back(name.str());
            // Opens the node by name and reads its URL in the middle of the walk, so the lookup
            // and the URL have to reflect the change as well, not just the list of names.
            if (name == "c3" && c3.Open(&walked, name) > 0) c3.GetURL(url);
        }
        EXPECT_EQ(rest, c.restOfWalk);
        EXPECT_EQ(url, c.urlOfC3 ? c.urlOfC3 : "");
        // Clears the way for the next case, which creates "/P" again. The result isn't checked
        // because one case has already removed it.
        store->Remove("/P");
        EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    }
}

// "/RoadsX" begins with the same letters as "/Roads", so removal that compared path texts by their
// beginning would take it along. The top refuses removal under both of its spellings, "" and "/".
TEST_P(PxNodeTest, RemoveTakesTheSubtreeAndSparesTheTopAndLookAlikes) {
    Make("/", "Roads");
    Make("/Roads", "Bridges");
    Make("/Roads/Bridges", "Stone");
    Make("/", "RoadsX");
    Make("/RoadsX", "Bridges");
    CPxNode stone = At("/Roads/Bridges/Stone");
    stone.SetValue("STATE", "visible", nullptr);
    CPlexor* store = AcquirePlexor(kWorkspaceStore);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetName(), kWorkspaceStore);
    EXPECT_EQ(store->Remove(""), 0);
    EXPECT_EQ(store->Remove("/"), 0);
    EXPECT_EQ(store->Remove(nullptr), 0);
    EXPECT_EQ(store->Remove("/Nowhere"), 0);
    EXPECT_GT(store->Remove("/Roads"), 0);
    EXPECT_EQ(store->Remove("/Roads"), 0);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    Reopen();
    EXPECT_EQ(DumpStore(kWorkspaceStore),
              "[/] alias=[] url=[rpk://_PxWorkSpace/]\n"
              "[/RoadsX] alias=[] url=[rpk://_PxWorkSpace/RoadsX]\n"
              "[/RoadsX/Bridges] alias=[] url=[rpk://_PxWorkSpace/RoadsX/Bridges]\n");
    EXPECT_FALSE(stone.IsBound());
    // A path without the leading '/' names the same node.
    store = AcquirePlexor(kWorkspaceStore);
    EXPECT_GT(store->Remove("RoadsX/Bridges"), 0);
    ReleasePlexor(kWorkspaceStore);
    EXPECT_EQ(At("/RoadsX").GetSubNodeNum(1), 0);
}

// Depth goes 0, 1, 2, 1, 0. Each release that matches an acquisition returns 1, and one too many
// returns 0, as does an unknown or null name.
TEST_P(PxNodeTest, AcquisitionsNestAndMustBeBalanced) {
    EXPECT_EQ(AcquirePlexor("NoSuchStore"), nullptr);
    EXPECT_EQ(AcquirePlexor(nullptr), nullptr);
    EXPECT_EQ(ReleasePlexor("NoSuchStore"), 0);
    EXPECT_EQ(ReleasePlexor(nullptr), 0);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 0);
    CPlexor* outer = AcquirePlexor(kWorkspaceStore);
    CPlexor* inner = AcquirePlexor(kWorkspaceStore);
    ASSERT_NE(outer, nullptr);
    // Acquiring again hands out the same store object and only raises the depth.
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(AcquireDepth(kWorkspaceStore), 2);
    Make("/", "InBatch");
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_EQ(AcquireDepth(kWorkspaceStore), 1);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 1);
    EXPECT_EQ(AcquireDepth(kWorkspaceStore), 0);
    EXPECT_EQ(ReleasePlexor(kWorkspaceStore), 0);
    Reopen();
    CPxNode node;
    // The node was created at depth 2 and must be there after both releases and a reopening.
    EXPECT_GT(node.OpenPath(kWorkspaceStore, "/InBatch"), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, PxNodeTest, ::testing::ValuesIn(StoreKindsOfThisBuild()), KindName);

}  // namespace
}  // namespace geo2d::nodestore::testing
