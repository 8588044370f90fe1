// A peek at a file that a connection of this process holds exclusively: it
// reads what the holder reads, the log included, changes nothing, and its
// closing leaves the holder's lock in place.
//
// One source for Linux and Windows. Where the two differ: whether the lock
// is still held is asked of the system by another process on Linux (a
// child made with fork, which Windows does not have), where closing any
// descriptor of a file would drop every lock of the process on it; on Windows a lock
// belongs to its handle, and a second connection of this process meets it
// as another program's would, which is asked on both.
#include "platform/nodestore/SqlitePeek.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "platform/nodestore/NodeStoreTestSupport.h"

namespace geo2d::nodestore::testing {
namespace {

// The first column of the first row of sql on db, or "<error: ...>".
std::string Ask(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::string result;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc != SQLITE_DONE) {
        result = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    }
    sqlite3_finalize(stmt);
    return result;
}

// What another program sees of the file.
std::string AskAfresh(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string result = Ask(db, sql);
    sqlite3_close(db);
    return result;
}

std::string Bytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    return error ? "none" : std::to_string(size);
}

class SqlitePeekTest : public ::testing::Test {
protected:
    // The file in write-ahead-log mode with rows both in the file and in a
    // log that was never moved into it, held as the store holds it.
    void SetUp() override {
        sqlite3* maker = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &maker), SQLITE_OK);
        sqlite3_db_config(maker, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(maker,
                               "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);"
                               " PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint=0;"
                               " INSERT INTO t VALUES(2);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(maker);
        ASSERT_NE(Bytes(m_path + "-wal"), "0");
        // The maker's shared memory, which nothing below makes again.
        std::filesystem::remove(std::filesystem::u8path(m_path + "-shm"));
        ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &m_holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_db_config(m_holder, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(sqlite3_exec(m_holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        ASSERT_EQ(Ask(m_holder, "SELECT sum(x) FROM t"), "3");
    }
    void TearDown() override { sqlite3_close(m_holder); }

    ScratchDir m_dir;
    std::string m_path = m_dir.File("held.g2d");
    sqlite3* m_holder = nullptr;
};

TEST_F(SqlitePeekTest, ReadsWhatTheHolderReadsAndChangesNothing) {
    const std::string file = Bytes(m_path), log = Bytes(m_path + "-wal");
    std::string error;
    Peek peek = OpenPeek(m_path, error);
    ASSERT_TRUE(peek) << error;
    EXPECT_EQ(Ask(peek.get(), "SELECT sum(x) FROM t"), "3");
    EXPECT_EQ(Ask(peek.get(), "PRAGMA quick_check"), "ok");
    for (const char* change : {"INSERT INTO t VALUES(4)", "CREATE TABLE u(y)", "PRAGMA wal_checkpoint(TRUNCATE)",
                               "VACUUM"})
        EXPECT_NE(Ask(peek.get(), change).find("<error: "), std::string::npos) << change;
    peek.reset();
    EXPECT_EQ(Bytes(m_path), file);
    EXPECT_EQ(Bytes(m_path + "-wal"), log);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(m_path + "-shm")));
    EXPECT_EQ(Ask(m_holder, "SELECT sum(x) FROM t"), "3");
}

TEST_F(SqlitePeekTest, TheHolderKeepsItsLockWhenAPeekCloses) {
    std::string error;
    for (int i = 0; i < 3; ++i) {
        Peek peek = OpenPeek(m_path, error);
        ASSERT_TRUE(peek) << error;
        EXPECT_EQ(Ask(peek.get(), "SELECT count(*) FROM t"), "2");
    }
    EXPECT_EQ(AskAfresh(m_path, "SELECT count(*) FROM t"), "<error: database is locked>");
#if !defined(_WIN32)
    // The child asks the system itself: its copy of SQLite's bookkeeping
    // would answer from the parent's memory. SQLite's exclusive lock covers
    // the range of the shared locks, just past the byte at 2^30 + 1.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(m_path.c_str(), O_RDONLY);
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002;
        lock.l_len = 510;
        ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_WRLCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process could read the file";
#endif
    // The holder can still write, and the peeks' closing took none of it.
    EXPECT_EQ(sqlite3_exec(m_holder, "INSERT INTO t VALUES(5)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Ask(m_holder, "SELECT sum(x) FROM t"), "8");
}

TEST(SqlitePeek, ANameThatIsNoFileIsRefused) {
    ScratchDir dir;
    std::string error;
    EXPECT_FALSE(OpenPeek(dir.File("missing.g2d"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(dir.File("missing.g2d"))));
}

}  // namespace
}  // namespace geo2d::nodestore::testing
