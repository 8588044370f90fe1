// What every node store does the same way unless it knows better; see
// NodeStoreBackend.h.
#include "platform/nodestore/NodeStoreBackend.h"

#include "platform/containers/NumberedNames.h"

namespace geo2d::nodestore {

// A failed look counts as free: the creation then fails and says why.
NodeId NodeStoreBackend::CreateSubNodeUnderFreeName(NodeId parent, const std::string& name) {
    if (!IsValidNodeName(name)) return CreateSubNode(parent, name);
    std::string candidate = name;
    for (unsigned long long n = 2; FindSubNode(parent, candidate) != kNoNode; ++n)
        candidate = containers::NumberedNames::Numbered(name, n);
    return CreateSubNode(parent, candidate);
}

}  // namespace geo2d::nodestore
