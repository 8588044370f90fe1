// What the SQLite store does with files besides what SQLite does with them:
// looking at a path before SQLite opens it, the maker's lock on the file a
// new workspace is made in, linking that file in under its name, and making
// the link durable. One interface, one branch per platform (POSIX, Win32).
//
// Paths are what SQLite takes: bytes on POSIX, UTF-8 on Windows (turned into
// the system's UTF-16 names here as SQLite does), so that the files looked
// at here are always the ones SQLite opens.
//
// Called by the thread that opens a store; nothing here keeps state beyond
// a LockedFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace geo2d::nodestore::files {

// What is at a path.
struct PathInfo {
    bool exists = false;
    bool regularFile = false;
    // POSIX: no write permission bit, or no write access; Windows: the
    // read-only attribute. Honoured even where the user could override it.
    bool readOnly = false;
    long long size = 0;
    // Why the path could not be looked at ("" when it was, or when nothing
    // is there).
    std::string error;
};
PathInfo LookAt(const std::string& path);

bool Exists(const std::string& path);
// Reads the first size bytes of the file at path; false when it cannot be
// read or is shorter.
bool ReadFirstBytes(const std::string& path, unsigned char* bytes, size_t size);
// Removes the file at path if there is one; errors are ignored (what is
// removed here is only ever left over).
void RemoveFile(const std::string& path);

// The folder a path lies in ("." for a bare name). Both separators are
// taken on Windows, and a drive's root keeps its separator ("C:\").
std::string ParentFolder(const std::string& path);
// POSIX: a folder without write permission or access takes no new file.
// Windows: always false, since the read-only attribute of a folder does not
// stop new files in it; whether one may be made there shows only when it
// is made.
bool FolderIsReadOnly(const std::string& folder);
// Makes the names in folder that were made or removed durable: POSIX
// fsyncs the folder. Windows has no such call for a folder; LinkIn asks
// for the move to be written through instead, so this does nothing there.
void SyncFolder(const std::string& folder);

// Gives the file at from the name to, unless something is at to already
// (taken is then true). POSIX: a hard link, from keeps its name as well;
// Windows: a move written through to the disk, from loses its name. ""
// when done, else why not.
std::string LinkIn(const std::string& from, const std::string& to, bool& taken);

// A file opened for reading and writing (made when absent) by this process
// only (not inherited by programs it starts), closed with its lock on
// destruction. The lock is advisory between makers: it does not stop SQLite
// (or anybody) from reading and writing the file.
class LockedFile {
public:
    explicit LockedFile(const std::string& path);
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    // "" when the file is open, else why it could not be opened.
    const std::string& OpenError() const { return m_strOpenError; }
    // Takes the lock without waiting; false when another holder has it.
    bool TryLock();
    // False with the reason in error when the size cannot be read or set.
    bool Size(long long& size, std::string& error);
    bool Empty(std::string& error);

private:
    // An int descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t m_nHandle = -1;
    std::string m_strOpenError;
};

}  // namespace geo2d::nodestore::files
