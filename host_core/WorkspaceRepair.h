// Looking at a workspace file without opening it for use, and saving what
// can be saved from a damaged one (the shell's --check and --recover).
//
// Both read the file as reopening does (every row, then the tree and the
// host's records, StoreRows.h and WorkspaceRecord.h) and never write to it.
// Recovery writes a new workspace: every layer and element whose record is
// sound, with its alias, URL and every value, under the parent it had where
// that parent was placed too, and otherwise (its parent is no node, is in a
// cycle, or has no sound record) under one layer made for the orphans under
// the root, "recovered orphans". Nodes without a sound record of a layer or
// element are left out, and the report says which.
//
// Reports are lines of CP936, with the paths written through the front
// end's SystemText (HostText.h). Every call comes on the host's one thread,
// with no host open on the same file.
#pragma once

#include <string>

#include "HostText.h"

namespace geo2d::host {

// The display name of the layer that recovery puts orphans under.
extern const char* const kOrphansLayerName;

// Every problem of the workspace at path, in report. True only for a sound
// workspace.
bool CheckWorkspaceFile(const std::string& path, std::string* report, const SystemText& systemText = {});

// Writes a new workspace at to (which must not exist) from the workspace at
// from. True when it was written; report says what was placed where and
// what was left out, or why nothing was written.
bool RecoverWorkspaceFile(const std::string& from, const std::string& to, std::string* report,
                          const SystemText& systemText = {});

}  // namespace geo2d::host
