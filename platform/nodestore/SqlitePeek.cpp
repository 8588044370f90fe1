// The peek's file layer: the system's own, with every lock granted at once
// and taken by nobody, and every change to a file refused. See SqlitePeek.h.
#include "platform/nodestore/SqlitePeek.h"

#include <sqlite3.h>

#include <mutex>

namespace geo2d::nodestore {

namespace {

constexpr char kPeekVfsName[] = "geo2d-peek";

// The system's file layer, found when the peek's was registered.
sqlite3_vfs* g_pSystemVfs = nullptr;

// A file of the peek: the system's file object follows it in the same block.
struct PeekFile {
    sqlite3_file base;
    // Files SQLite makes for itself (temporary ones) may be written; the
    // workspace's file and its log never.
    bool own;
    sqlite3_file* System() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

PeekFile* AsPeek(sqlite3_file* file) { return reinterpret_cast<PeekFile*>(file); }
sqlite3_file* SystemFile(sqlite3_file* file) { return AsPeek(file)->System(); }

int PeekClose(sqlite3_file* file) { return SystemFile(file)->pMethods->xClose(SystemFile(file)); }
int PeekRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return SystemFile(file)->pMethods->xRead(SystemFile(file), buffer, amount, offset);
}
int PeekWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (!AsPeek(file)->own) return SQLITE_READONLY;
    return SystemFile(file)->pMethods->xWrite(SystemFile(file), buffer, amount, offset);
}
int PeekTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (!AsPeek(file)->own) return SQLITE_READONLY;
    return SystemFile(file)->pMethods->xTruncate(SystemFile(file), size);
}
int PeekSync(sqlite3_file* file, int flags) {
    if (!AsPeek(file)->own) return SQLITE_OK;
    return SystemFile(file)->pMethods->xSync(SystemFile(file), flags);
}
int PeekFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return SystemFile(file)->pMethods->xFileSize(SystemFile(file), size);
}
// The store's exclusive lock stands for every lock the peek would take.
int PeekLock(sqlite3_file* file, int level) {
    if (!AsPeek(file)->own) return SQLITE_OK;
    return SystemFile(file)->pMethods->xLock(SystemFile(file), level);
}
int PeekUnlock(sqlite3_file* file, int level) {
    if (!AsPeek(file)->own) return SQLITE_OK;
    return SystemFile(file)->pMethods->xUnlock(SystemFile(file), level);
}
// Held, by the store: no journal beside the file is ever taken for one to
// roll back.
int PeekCheckReservedLock(sqlite3_file* file, int* held) {
    if (!AsPeek(file)->own) {
        *held = 1;
        return SQLITE_OK;
    }
    return SystemFile(file)->pMethods->xCheckReservedLock(SystemFile(file), held);
}
// None of the controls is needed for reading, and some would change the
// file (a size hint grows it).
int PeekFileControl(sqlite3_file* file, int op, void* argument) {
    if (!AsPeek(file)->own) return SQLITE_NOTFOUND;
    return SystemFile(file)->pMethods->xFileControl(SystemFile(file), op, argument);
}
int PeekSectorSize(sqlite3_file* file) { return SystemFile(file)->pMethods->xSectorSize(SystemFile(file)); }
int PeekDeviceCharacteristics(sqlite3_file* file) {
    return SystemFile(file)->pMethods->xDeviceCharacteristics(SystemFile(file));
}

// The first version of the methods: no shared memory (the log is read into
// the peek's own memory) and no mapping of the file.
const sqlite3_io_methods kPeekMethods = {
    1,           PeekClose,      PeekRead,           PeekWrite,
    PeekTruncate, PeekSync,      PeekFileSize,       PeekLock,
    PeekUnlock,  PeekCheckReservedLock, PeekFileControl, PeekSectorSize,
    PeekDeviceCharacteristics,   nullptr,            nullptr,
    nullptr,     nullptr,        nullptr,            nullptr};

constexpr int kOwnFiles = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                          SQLITE_OPEN_TRANSIENT_DB;

// The workspace's file and its log are opened for reading only, whatever
// SQLite asks; SQLite's own temporary files as it asks.
int PeekOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    PeekFile* peek = AsPeek(file);
    peek->base.pMethods = nullptr;
    peek->own = name == nullptr || (flags & kOwnFiles) != 0;
    int systemFlags = flags;
    if (!peek->own)
        systemFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                                 SQLITE_OPEN_DELETEONCLOSE)) |
                      SQLITE_OPEN_READONLY;
    sqlite3_file* system = peek->System();
    system->pMethods = nullptr;
    const int rc = g_pSystemVfs->xOpen(g_pSystemVfs, name, system, systemFlags, outFlags);
    if (rc != SQLITE_OK) {
        if (system->pMethods) system->pMethods->xClose(system);
        return rc;
    }
    peek->base.pMethods = &kPeekMethods;
    return SQLITE_OK;
}

// Nothing a peek looks at is ever removed by it.
int PeekDelete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }
int PeekAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return g_pSystemVfs->xAccess(g_pSystemVfs, name, flags, result);
}
int PeekFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_pSystemVfs->xFullPathname(g_pSystemVfs, name, size, out);
}
int PeekRandomness(sqlite3_vfs*, int size, char* out) { return g_pSystemVfs->xRandomness(g_pSystemVfs, size, out); }
int PeekSleep(sqlite3_vfs*, int microseconds) { return g_pSystemVfs->xSleep(g_pSystemVfs, microseconds); }
int PeekCurrentTime(sqlite3_vfs*, double* now) { return g_pSystemVfs->xCurrentTime(g_pSystemVfs, now); }
int PeekGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_pSystemVfs->xGetLastError ? g_pSystemVfs->xGetLastError(g_pSystemVfs, size, out) : 0;
}

sqlite3_vfs g_peekVfs;

// Registered once, by whichever thread peeks first; false when SQLite has
// no file layer to build on.
bool RegisterPeekVfs() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        g_pSystemVfs = sqlite3_vfs_find(nullptr);
        if (!g_pSystemVfs) return;
        g_peekVfs = sqlite3_vfs();
        g_peekVfs.iVersion = 1;
        g_peekVfs.szOsFile = static_cast<int>(sizeof(PeekFile)) + g_pSystemVfs->szOsFile;
        g_peekVfs.mxPathname = g_pSystemVfs->mxPathname;
        g_peekVfs.zName = kPeekVfsName;
        g_peekVfs.xOpen = PeekOpen;
        g_peekVfs.xDelete = PeekDelete;
        g_peekVfs.xAccess = PeekAccess;
        g_peekVfs.xFullPathname = PeekFullPathname;
        g_peekVfs.xRandomness = PeekRandomness;
        g_peekVfs.xSleep = PeekSleep;
        g_peekVfs.xCurrentTime = PeekCurrentTime;
        g_peekVfs.xGetLastError = PeekGetLastError;
        registered = sqlite3_vfs_register(&g_peekVfs, 0) == SQLITE_OK;
    });
    return registered;
}

}  // namespace

void ClosePeek::operator()(sqlite3* db) const { sqlite3_close(db); }

Peek OpenPeek(const std::string& name, std::string& error) {
    if (sqlite3_threadsafe() == 0) {
        error = "this SQLite is built for one thread only";
        return nullptr;
    }
    if (!RegisterPeekVfs()) {
        error = "cannot register the file layer of a peek";
        return nullptr;
    }
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &opened, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, kPeekVfsName);
    Peek db(opened);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db.get()) : "out of memory";
        return nullptr;
    }
    // Never a checkpoint at closing: the log is the store's.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* message = nullptr;
    if (sqlite3_exec(db.get(),
                     "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1; PRAGMA temp_store=MEMORY;"
                     " SELECT count(*) FROM sqlite_schema",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db.get());
        sqlite3_free(message);
        return nullptr;
    }
    return db;
}

}  // namespace geo2d::nodestore
