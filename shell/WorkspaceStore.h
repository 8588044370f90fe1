// The shell's use of the node-store platform: mounting the workspace store
// from a file or in memory, and the batch calls the store offers beyond
// AcquirePlexor/ReleasePlexor. One place, so that the rest of the shell
// speaks only PxNode.h.
#pragma once

#include <string>

namespace geo2d::shell {

// Mounts the store `name` from the SQLite file at path (a fresh workspace
// when nothing is there). False with a one-line message when the file is not
// a workspace, is corrupt, read-only or open in another shell; the file is
// then left untouched.
bool MountWorkspaceFile(const std::string& name, const std::string& path, std::string* error);
bool MountWorkspaceInMemory(const std::string& name, std::string* error);
void UnmountWorkspace(const std::string& name);
// Ends the innermost acquisition of the store dropping the changes of the
// batch where the store can; false where it cannot (they stay).
bool AbandonWorkspaceBatch(const std::string& name);
std::string LastWorkspaceError(const std::string& name);

}  // namespace geo2d::shell
