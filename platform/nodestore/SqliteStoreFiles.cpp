// The SQLite store's own file operations, one branch per platform.
#include "platform/nodestore/SqliteStoreFiles.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#endif

namespace geo2d::nodestore::files {

#if defined(_WIN32)

namespace {

// As SQLite's own Windows layer turns a file name into the system's.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // The length is passed explicitly, so no terminator is counted or written. The first call
    // below, with no buffer, only measures; the second fills a string of exactly that many UTF-16
    // units. The empty name is answered earlier because the API fails on a length of zero.
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
    return wide;
}

// The system's reasons in the words strerror uses for them on POSIX, so
// that a host shows the same message on both.
std::string Describe(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    // A missing folder on the way and a missing last name are two codes here but one reason,
    // ENOENT, on POSIX.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "No such file or directory";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "the file is in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "File exists";
    default:
        // A code not listed keeps its number, so 87 reads "Windows error 87".
        return "Windows error " + std::to_string(code);
    }
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The byte the makers lock, far beyond any workspace's data and SQLite's
// own lock bytes (at 1 GiB): locks on Windows stop others' reads and writes
// of the bytes they cover, and SQLite must write the file while it is held.
constexpr DWORD kLockOffsetHigh = 0x100;

}  // namespace

PathInfo LookAt(const std::string& path) {
    PathInfo info;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        // Nothing being there is an answer, not an error: exists stays false and error stays
        // empty. With another code exists is false too, so a caller has to look at error to tell
        // the two apart.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) info.error = Describe(code);
        return info;
    }
    info.exists = true;
    info.regularFile = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    info.readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The high half is widened before the shift, since a DWORD has only 32 bits. High 1 and low 5
    // give 4294967301.
    info.size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return info;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool ReadFirstBytes(const std::string& path, unsigned char* bytes, size_t size) {
    // Sharing all three kinds of access lets the open succeed beside a program that is writing,
    // renaming or deleting the file.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD read = 0;
    // ReadFile also succeeds when the file ends early, so the count is compared to turn a short
    // file into false.
    const bool whole = ReadFile(file, bytes, static_cast<DWORD>(size), &read, nullptr) && read == size;
    CloseHandle(file);
    return whole;
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    // The colon marks a drive's root: "C:\w.g2d" gives "C:\", because "C:" alone would mean the
    // current folder of that drive.
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}

bool FolderIsReadOnly(const std::string&) { return false; }

void SyncFolder(const std::string&) {}

std::string LinkIn(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists, so looking and
    // naming are one step that no other maker can get between.
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return std::string();
    const DWORD code = GetLastError();
    taken = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    return Describe(code);
}

// Shared for reading, writing and renaming: SQLite opens the file while it
// is held, and LinkIn moves it.
LockedFile::LockedFile(const std::string& path) {
    // OPEN_ALWAYS keeps the content of a file that is already there. Several makers can thus open
    // the same file, and TryLock decides between them.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        m_strOpenError = Describe(GetLastError());
        return;
    }
    m_nHandle = reinterpret_cast<std::intptr_t>(file);
}

LockedFile::~LockedFile() {
    if (m_nHandle != -1) CloseHandle(Handle(m_nHandle));
}

bool LockedFile::TryLock() {
    OVERLAPPED at = {};
    // This is the upper half of a 64-bit offset: 0x100 there means byte 2^40. A range past the end
    // of the file may be locked and does not make the file grow.
    at.OffsetHigh = kLockOffsetHigh;
    return m_nHandle != -1 &&
           LockFileEx(Handle(m_nHandle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool LockedFile::Size(long long& size, std::string& error) {
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(Handle(m_nHandle), &bytes)) {
        error = Describe(GetLastError());
        return false;
    }
    size = bytes.QuadPart;
    return true;
}

bool LockedFile::Empty(std::string& error) {
    LARGE_INTEGER start = {};
    // SetEndOfFile cuts at the handle's current position, so that has to be moved to the start
    // first.
    if (SetFilePointerEx(Handle(m_nHandle), start, nullptr, FILE_BEGIN) && SetEndOfFile(Handle(m_nHandle))) return true;
    error = Describe(GetLastError());
    return false;
}

#else

PathInfo LookAt(const std::string& path) {
    PathInfo info;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) info.error = std::strerror(errno);
        return info;
    }
    info.exists = true;
    info.regularFile = S_ISREG(st.st_mode);
    // Both tests are needed. For root, access grants writing even to a file of mode 0444, which
    // the bits catch; a file of mode 0644 owned by another user has a write bit, and access
    // catches that.
    info.readOnly = ::access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
    info.size = static_cast<long long>(st.st_size);
    return info;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool ReadFirstBytes(const std::string& path, unsigned char* bytes, size_t size) {
    std::ifstream in(path, std::ios::binary);
    // Reading fewer than size bytes sets the stream's fail bit, so a short file gives false just
    // like one that did not open.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size)));
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderIsReadOnly(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || ::access(folder.c_str(), W_OK) != 0);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Durability is a best effort here: a folder that cannot be opened is passed over and the
    // caller is not told.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string LinkIn(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
    // link fails with EEXIST where rename would silently replace the target. Both names must lie
    // on the same file system.
    if (::link(from.c_str(), to.c_str()) == 0) return std::string();
    taken = errno == EEXIST;
    return std::strerror(errno);
}

// O_CLOEXEC matters for the lock as well: a flock belongs to the open file, so a started program
// that inherited the descriptor could keep it held after this object closes its own.
LockedFile::LockedFile(const std::string& path) : m_nHandle(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (m_nHandle < 0) m_strOpenError = std::strerror(errno);
}

LockedFile::~LockedFile() {
    if (m_nHandle >= 0) ::close(static_cast<int>(m_nHandle));
}

// Each open has its own flock, so a second LockedFile on the same path is refused even within one
// process.
bool LockedFile::TryLock() { return m_nHandle >= 0 && ::flock(static_cast<int>(m_nHandle), LOCK_EX | LOCK_NB) == 0; }

bool LockedFile::Size(long long& size, std::string& error) {
    struct stat st;
    // Unlike TryLock, this does not check the handle first; after a failed open, fstat refuses the
    // descriptor -1 and the reason goes to error.
    if (::fstat(static_cast<int>(m_nHandle), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    size = static_cast<long long>(st.st_size);
    return true;
}

bool LockedFile::Empty(std::string& error) {
    // The file keeps its name, its descriptor and its lock; only the content goes.
    if (::ftruncate(static_cast<int>(m_nHandle), 0) == 0) return true;
    error = std::strerror(errno);
    return false;
}

#endif

}  // namespace geo2d::nodestore::files
