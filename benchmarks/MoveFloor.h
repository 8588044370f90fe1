// The floor of moving a layer: the store's own move of the layer's node
// (with its subtree) between the root's node and another layer's node, in
// one transaction of the SQLite store, on a copy of the workspace file,
// as a move through the host cannot avoid doing.
//
// Everything runs on the benchmark's one thread.
#pragma once

#include <memory>
#include <string>

#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::bench {

class MoveFloor {
public:
    // Opens a copy of file (at copy) whose root's node holds the layers L0
    // and L1; exits the process with a message when it cannot.
    MoveFloor(const std::string& file, const std::string& copy);
    MoveFloor(const MoveFloor&) = delete;
    MoveFloor& operator=(const MoveFloor&) = delete;

    // Moves L0 into L1, or back under the root's node, in one transaction;
    // the seconds it took.
    double MoveOnce(bool intoOther);

private:
    std::unique_ptr<nodestore::SqliteNodeStore> m_store;
    nodestore::NodeId m_nRoot = nodestore::kNoNode, m_nMoved = nodestore::kNoNode, m_nOther = nodestore::kNoNode;
};

}  // namespace geo2d::bench
