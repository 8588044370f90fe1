// A new workspace filled before it is given its name (a recovery's): made
// whole under a name of its own beside the path, filled there, and linked in
// under the path only once it is complete, so that a kill at any moment
// leaves the path either absent or holding the whole workspace.
//
// The maker holds a lock on "<path>.part" from Begin to its end, so that one
// left by a killed maker is taken over and cleared by the next, and two
// makers of one path never share it.
//
// Owns the store it hands out; every call on the thread that made it.
#pragma once

#include <memory>
#include <string>

#include "platform/nodestore/SqliteStoreFiles.h"

namespace geo2d::nodestore {

class SqliteNodeStore;

class NewWorkspaceFile {
public:
    explicit NewWorkspaceFile(const std::string& path);
    NewWorkspaceFile(const NewWorkspaceFile&) = delete;
    NewWorkspaceFile& operator=(const NewWorkspaceFile&) = delete;
    // Unless Finish linked it in, the part-made file is removed.
    ~NewWorkspaceFile();

    // A fresh workspace to fill, owned by this maker; null with the reason
    // in error when nothing can be made (the path exists already, another
    // maker is at work on it, the folder takes no new file).
    SqliteNodeStore* Begin(std::string& error);
    // Closes the store (its changes all in the file) and gives the file the
    // path. "" when done, else why not; the path is then left as it was.
    std::string Finish();

private:
    void RemovePart();

    std::string m_strPath, m_strPart;
    std::unique_ptr<files::LockedFile> m_pLock;
    std::unique_ptr<SqliteNodeStore> m_pStore;
    bool m_bLinked = false;
};

}  // namespace geo2d::nodestore
