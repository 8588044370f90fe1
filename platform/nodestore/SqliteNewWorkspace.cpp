// Filling a new workspace before it is given its name; see SqliteNewWorkspace.h.
#include "platform/nodestore/SqliteNewWorkspace.h"

#include "platform/nodestore/SqliteNodeStore.h"

namespace geo2d::nodestore {

NewWorkspaceFile::NewWorkspaceFile(const std::string& path) : m_strPath(path), m_strPart(path + ".part") {}

NewWorkspaceFile::~NewWorkspaceFile() {
    // The store closes first, so its connection no longer has the part file open; the lock, a
    // member, outlasts this body and covers the removal.
    m_pStore.reset();
    // Only a maker holding the lock may remove what it made.
    if (m_pLock && !m_bLinked) RemovePart();
}

void NewWorkspaceFile::RemovePart() {
    for (const char* suffix : {"", "-journal", "-wal"}) files::RemoveFile(m_strPart + suffix);
}

SqliteNodeStore* NewWorkspaceFile::Begin(std::string& error) {
    const std::string prefix = "cannot make the workspace \"" + m_strPath + "\": ";
    // This look only refuses early; a file that appears at the path later is caught by the link in
    // Finish.
    if (m_strPath.empty() || files::LookAt(m_strPath).exists) {
        error = prefix + (m_strPath.empty() ? "no file name was given" : "the file exists already");
        return nullptr;
    }
    const std::string folder = files::ParentFolder(m_strPath);
    if (!files::Exists(folder) || files::FolderIsReadOnly(folder)) {
        error = prefix + "the folder \"" + folder + (files::Exists(folder) ? "\" is read-only" : "\" does not exist");
        return nullptr;
    }
    auto lock = std::make_unique<files::LockedFile>(m_strPart);
    bool owned = false;
    std::string reason = SqliteNodeStore::MakeFreshFileAside(*lock, m_strPart, m_strPath, owned);
    // Ownership is kept even when a reason came back, so that the destructor clears a half-made
    // file; when not owned, m_pLock stays null and the destructor removes nothing.
    if (owned) m_pLock = std::move(lock);
    if (!reason.empty()) {
        error = prefix + reason;
        return nullptr;
    }
    m_pStore = SqliteNodeStore::Open(m_strPart, error);
    return m_pStore.get();
}

std::string NewWorkspaceFile::Finish() {
    if (!m_pStore) return "no workspace was made";
    // Closing the one connection moves the log into the file and removes it.
    m_pStore.reset();
    // A log left behind still holds changes, so linking the part file alone would put an
    // incomplete workspace at the path.
    if (files::Exists(m_strPart + "-wal")) return "its changes could not all be moved into the file";
    bool taken = false;
    std::string reason = files::LinkIn(m_strPart, m_strPath, taken);
    if (taken) reason = "another program created the file meanwhile";
    if (!reason.empty()) return reason;
    m_bLinked = true;
    RemovePart();
    // Both names lie in this one folder, so a single sync after the removal covers the new entry
    // and the one gone.
    files::SyncFolder(files::ParentFolder(m_strPath));
    return std::string();
}

}  // namespace geo2d::nodestore
