// Workspaces of N objects for the benchmarks, held by the shell's own host
// (WorkspaceHost) with the example module loaded, as a person's session holds
// them. "N objects" is N/10 vector layers under the root, each with 9 point
// elements, every one bound to its node with the values the host records.
//
// Building N objects through N commands costs O(N^2) (each addition is
// announced to every listener), so the tree is built the way the host binds
// a command's new object, object by object, without the announcement: the
// object from its factory, its node under its parent's node with the alias,
// the host's values, its display name. A workspace file is built once per
// size and process and then reopened by the host, as the shell opens it.
//
// Everything here runs on the benchmark's one thread.
#pragma once

#include <memory>
#include <string>

#include "WorkspaceHost.h"
#include "vesk/Framework.h"

namespace geo2d::bench {

constexpr long kElementsPerLayer = 9;

// The shell's host on a workspace of `objects` objects: in memory (built in
// place) or from a workspace file (built once, then reopened).
std::unique_ptr<host::WorkspaceHost> OpenInMemory(long objects);
std::unique_ptr<host::WorkspaceHost> OpenFile(const std::string& path);

// The workspace file of `objects` objects, built on first use in a scratch
// folder that is removed when the process ends.
const std::string& WorkspaceFile(long objects);
// The workspace file of two vector layers under the root, L0 with
// `elements` point elements and L1 with none, for moving L0 (built on first
// use, like WorkspaceFile).
const std::string& MoveWorkspaceFile(long elements);
// A scratch path in the same folder, for a copy or a database of one's own.
std::string ScratchPath(const std::string& name);

// The heap in use now (bytes), from the allocator's own accounting: every
// allocation of the process, the C library's and SQLite's included; -1
// where the C library keeps no such account (Windows).
long long HeapInUse();

// The first layer under the root: where the benchmarks add.
VESK::Container* FirstLayer(host::WorkspaceHost& host);

}  // namespace geo2d::bench
