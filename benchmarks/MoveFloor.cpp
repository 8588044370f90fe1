// The floor of moving a layer; see MoveFloor.h.
#include "MoveFloor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace geo2d::bench {
namespace {

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "move floor: %s\n", why.c_str());
    std::exit(1);
}

double TimedMove(nodestore::SqliteNodeStore& store, nodestore::NodeId node, nodestore::NodeId parent) {
    const auto start = std::chrono::steady_clock::now();
    std::string name;
    // The steps short-circuit, so the first one to fail skips the rest and ends the process. The
    // clock is read only after the commit, whose cost therefore counts.
    if (!store.BeginBatch() || !store.MoveNode(node, parent, nodestore::kNoNode, name) || !store.CommitBatch())
        Die(store.LastError());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

MoveFloor::MoveFloor(const std::string& file, const std::string& copy) {
    std::error_code failed;
    // Each benchmark run reuses the same copy name, so without overwriting a second run would stop
    // here.
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) Die("cannot copy " + file + ": " + failed.message());
    std::string error;
    m_store = nodestore::SqliteNodeStore::Open(copy, error);
    if (!m_store) Die(error);
    nodestore::SubNodeEntry root;
    if (m_store->NextSubNode(m_store->TopNode(), 0, root) != nodestore::Step::Found) Die("the copy has no root node");
    m_nRoot = root.id;
    // Nodes carry the typed name alone: layer 0 is found as "L0", though its object was created as
    // "L00", with the count appended.
    m_nMoved = m_store->FindSubNode(m_nRoot, "L0");
    m_nOther = m_store->FindSubNode(m_nRoot, "L1");
    if (m_nMoved == nodestore::kNoNode || m_nOther == nodestore::kNoNode) Die("the copy has no layers L0 and L1");
}

// L0 starts under the root, so callers alternate, true first; repeating a value would name the
// parent it already has.
double MoveFloor::MoveOnce(bool intoOther) {
    return TimedMove(*m_store, m_nMoved, intoOther ? m_nOther : m_nRoot);
}

}  // namespace geo2d::bench
