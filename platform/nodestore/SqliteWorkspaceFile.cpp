// What is looked at before a workspace file is opened, and how a new one is
// made; see SqliteWorkspaceFile.h.
#include "platform/nodestore/SqliteWorkspaceFile.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "platform/nodestore/SqliteNodeStore.h"
#include "platform/nodestore/SqliteSql.h"
#include "platform/nodestore/SqliteStoreFiles.h"

namespace geo2d::nodestore {

namespace {

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// The first 100 bytes of an SQLite file; false when the file is shorter or
// does not begin with the SQLite magic.
bool ReadSqliteHeader(const std::string& path, unsigned char (&header)[100]) {
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return files::ReadFirstBytes(path, header, sizeof header) && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

// An SQLite file is a whole number of pages; one that is not was cut short
// (or grown) by something else, even where the integrity check would read
// the missing bytes as zeros and find nothing wrong.
std::string CheckWholePages(const unsigned char (&header)[100], long long size) {
    long pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "the file is corrupt (its page size is not valid)";
    if (size % pageSize == 0) return std::string();
    return "the file is corrupt (it is " + std::to_string(static_cast<long long>(size)) + " bytes long, not a whole number of " +
           std::to_string(pageSize) + "-byte pages: it was cut short)";
}

// Why an existing file can't be a workspace we may open (only to read it,
// when readOnlyAllowed), or "" when it may.
std::string CheckExistingFile(const std::string& path, const files::PathInfo& file, bool readOnlyAllowed) {
    if (!file.regularFile) return "it is not a regular file";
    if (file.size == 0)
        return "the file is empty, not a workspace (this program never leaves one; remove it to start afresh)";
    unsigned char header[100];
    if (!ReadSqliteHeader(path, header)) return "it is not a workspace file";
    std::string cut = CheckWholePages(header, file.size);
    if (!cut.empty()) return cut;
    // The permission bits are honoured even where the user could override
    // them (root): a file marked read-only is not written behind its back.
    if (file.readOnly && !readOnlyAllowed) return "the file is read-only";
    return std::string();
}

// Initialises an empty file as a fresh workspace, in one transaction, then
// switches it to write-ahead logging. "" when done.
std::string InitialiseFile(const std::string& file) {
    const std::string name = SqliteFileName(file), statements = FreshWorkspaceSql();
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(opened);
    if (rc != SQLITE_OK || sqlite3_exec(db.get(), statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), sql::kToWriteAheadLog, nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::string("cannot create the workspace (") + (db ? sqlite3_errmsg(db.get()) : "out of memory") + ")";
    return std::string();
}

}  // namespace

std::string CheckPath(const std::string& path, bool& exists, bool readOnlyAllowed) {
    exists = false;
    // SQLite would take an empty name for a temporary database of its own.
    if (path.empty()) return "no file name was given";
    const files::PathInfo file = files::LookAt(path);
    exists = file.exists;
    if (exists) return CheckExistingFile(path, file, readOnlyAllowed);
    if (!file.error.empty()) return file.error;
    const std::string folder = files::ParentFolder(path);
    if (!files::Exists(folder)) return "the folder \"" + folder + "\" does not exist";
    // As for files, the permission bits are honoured even for root.
    if (files::FolderIsReadOnly(folder))
        return "the folder \"" + folder + "\" is read-only: no new workspace can be made in it";
    return std::string();
}

std::string SqliteFileName(const std::string& path) { return path.compare(0, 5, "file:") == 0 ? "./" + path : path; }

// Every byte but the unreserved ones is escaped; an absolute
// path keeps an empty authority ("file:///..."), a drive letter its colon.
std::string AsItIsUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name = path;
#ifdef _WIN32
    for (char& c : name)
        if (c == '\\') c = '/';
#endif
    const bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    std::string uri = drive ? "file:///" : name.compare(0, 1, "/") == 0 ? "file://" : "file:";
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (std::isalnum(c) || std::strchr("-._~/", c) || (drive && i == 1)) uri += static_cast<char>(c);
        else uri += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return uri + "?immutable=1";
}

bool MayNotBeWritten(const std::string& path) {
    return files::LookAt(path).readOnly || files::FolderIsReadOnly(files::ParentFolder(path));
}

std::string FreshWorkspaceSql() {
    const std::string version = std::to_string(SqliteNodeStore::kFormatVersion);
    return std::string("BEGIN EXCLUSIVE;") + sql::kSchema + "PRAGMA application_id = " +
           std::to_string(SqliteNodeStore::kApplicationId) + "; PRAGMA user_version = " + version +
           "; INSERT INTO meta VALUES('format', '" + sql::kFormatName + "'), ('version', " + version + "); COMMIT;";
}

// Makes a whole workspace in a file of its own beside path ("<path>.new"),
// then links it in under path: a kill at any moment leaves path either
// absent or whole. A file that appeared at path meanwhile is left alone.
std::string MakeFreshFile(const std::string& path) {
    const std::string temp = path + ".new";
    // Closed (and its lock let go) however the making ends.
    files::LockedFile file(temp);
    bool owned = false;
    std::string reason = SqliteNodeStore::MakeFreshFileAside(file, temp, path, owned);
    if (!owned) return reason;
    bool taken = false;
    if (reason.empty()) reason = files::LinkIn(temp, path, taken);
    if (taken) reason = "another program created the file meanwhile";
    for (const char* suffix : {"", "-journal", "-wal"}) files::RemoveFile(temp + suffix);
    if (reason.empty()) files::SyncFolder(files::ParentFolder(path));
    return reason;
}

// The maker holds a lock on the file it makes while it works, so that one
// left by a killed maker is taken over and cleared by the next, and two
// makers of one path never share it. Only what a maker leaves is taken
// over: nothing, or an SQLite file.
std::string SqliteNodeStore::MakeFreshFileAside(files::LockedFile& file, const std::string& temp,
                                                const std::string& path, bool& owned) {
    owned = false;
    if (!file.OpenError().empty())
        return "cannot make a new file in the folder \"" + files::ParentFolder(path) + "\": " + file.OpenError();
    if (!file.TryLock()) return "another program is making a workspace there";
    long long size = 0;
    std::string reason;
    unsigned char header[100];
    if (!file.Size(size, reason) || (size != 0 && !ReadSqliteHeader(temp, header)))
        return "the file \"" + temp + "\" is in the way of making the workspace";
    owned = true;
    for (const char* suffix : {"-journal", "-wal"}) files::RemoveFile(temp + suffix);
    return file.Empty(reason) ? InitialiseFile(temp) : reason;
}

std::string SqliteNodeStore::FreshWorkspaceStatements() { return FreshWorkspaceSql(); }

}  // namespace geo2d::nodestore
