// What the node-store tests share: a scratch folder, a workspace store of
// each kind mounted for one test, a dump of a whole store for comparing trees,
// and the library's removing walk over sub-nodes, step for step.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/nodestore/NodeStore.h"
#include "platform/testing/ScratchDir.h"
#include "pxnode/PxNode.h"

namespace geo2d::nodestore::testing {

enum class StoreKind { Memory, Sqlite };

inline void PrintTo(StoreKind kind, std::ostream* os) { *os << (kind == StoreKind::Memory ? "Memory" : "Sqlite"); }

inline std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Memory ? "Memory" : "Sqlite";
}

// A folder of its own for each test, removed with everything in it.
using geo2d::test_system::ScratchDir;

// The kinds of store every build has.
inline std::vector<StoreKind> StoreKindsOfThisBuild() { return {StoreKind::Memory, StoreKind::Sqlite}; }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The verdict of the library's URL parsing: the text before the first ':'
// must be "rpk".
inline bool IsRpkUrl(const CString& url) {
    int colon = url.Find(':');
    return colon >= 0 && url.Left(colon) == "rpk";
}

// Exactly the library's walk over the sub-nodes of node: count once, ask
// FirstSubNode and then NextSubNode that many times in all, and remove each
// sub-node with an rpk URL by its store path between the calls. Returns the
// names it was given, empty ones included.
inline std::vector<std::string> RemovingWalk(CPxNode& node, const char* storeName) {
    std::vector<std::string> seen;
    CPlexor* store = AcquirePlexor(storeName);
    if (!store) return seen;
    long n = node.GetSubNodeNum(1);
    CPxNode scratch;
    CString name, url, path;
    for (long i = 0; i < n; ++i) {
        if (i == 0) node.FirstSubNode(name); else node.NextSubNode(name);
        seen.push_back(name.str());
        if (name.IsEmpty()) continue;
        if (scratch.Open(&node, name) <= 0) continue;
        url.Empty();
        scratch.GetURL(url);
        if (!IsRpkUrl(url)) continue;
        path.Empty();
        scratch.GetPxPath(path);
        store->Remove(path);
    }
    ReleasePlexor(storeName);
    return seen;
}

// Every node of a store, depth first in sub-node order, with its path,
// alias, URL and values, as one text: two stores hold the same tree exactly
// when their dumps are equal.
inline void DumpNode(CPxNode& node, std::string& out) {
    CString path, alias, url, names;
    node.GetPxPath(path);
    node.GetAliasName(alias);
    node.GetURL(url);
    node.GetValueNames(names);
    out += "[" + path.str() + "] alias=[" + alias.str() + "] url=[" + url.str() + "]\n";
    const std::string& all = names.str();
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        std::string key = all.substr(start, end - start);
        CString value;
        node.GetValue(key.c_str(), value);
        out += "  [" + key + "]=[" + value.str() + "]\n";
        start = end + 1;
    }
    CString name;
    long n = node.GetSubNodeNum(1);
    std::vector<std::string> subNames;
    for (long i = 0; i < n; ++i) {
        if (i == 0) node.FirstSubNode(name); else node.NextSubNode(name);
        subNames.push_back(name.str());
    }
    for (const std::string& sub : subNames) {
        CPxNode child;
        if (child.Open(&node, sub.c_str()) > 0) DumpNode(child, out);
    }
}

inline std::string DumpStore(const char* storeName) {
    CPxNode top;
    if (top.OpenPath(storeName, "/") <= 0) return "<no store>";
    std::string out;
    DumpNode(top, out);
    return out;
}

// A workspace store of the test's kind, mounted as "_PxWorkSpace" for the
// test and unmounted after it.
class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        std::string error;
        bool mounted = GetParam() == StoreKind::Memory
                           ? MountMemoryStore(kWorkspaceStore, &error)
                           : MountSqliteStore(kWorkspaceStore, m_dir.File("workspace.g2d"), error);
        ASSERT_TRUE(mounted) << error;
    }
    void TearDown() override { UnmountAll(); }

    // Closes and opens the workspace file again; the memory store stays.
    void Reopen() {
        if (GetParam() != StoreKind::Sqlite) return;
        std::string error;
        ASSERT_TRUE(Unmount(kWorkspaceStore, &error)) << error;
        ASSERT_TRUE(MountSqliteStore(kWorkspaceStore, m_dir.File("workspace.g2d"), error)) << error;
    }

    CPxNode Top() {
        CPxNode top;
        EXPECT_GT(top.OpenPath(kWorkspaceStore, "/"), 0);
        return top;
    }
    CPxNode At(const char* path) {
        CPxNode node;
        EXPECT_GT(node.OpenPath(kWorkspaceStore, path), 0) << path;
        return node;
    }
    // Creates name under the node at parentPath.
    CPxNode Make(const char* parentPath, const char* name) {
        CPxNode parent = At(parentPath), child;
        EXPECT_GT(parent.CreateSubNode(name, child), 0) << parentPath << " + " << name;
        return child;
    }

    ScratchDir m_dir;
};

}  // namespace geo2d::nodestore::testing
