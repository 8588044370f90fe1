// The store's own file operations: the folder of a path, linking a new
// workspace in only where nothing is, and the makers' lock, which keeps
// makers apart but never the file's readers and writers.
//
// One source for Linux and Windows. Where they differ: Windows takes both
// separators and keeps a drive's root whole; its lock is mandatory for the
// bytes it covers, so the makers lock a byte no data ever reaches; and
// linking in keeps the old name on Linux (a hard link) but not on Windows
// (a move), where a folder also never counts as read-only beforehand.
#include "platform/nodestore/SqliteStoreFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/nodestore/NodeStoreTestSupport.h"

namespace geo2d::nodestore::testing {
namespace {

using namespace files;

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(SqliteStoreFiles, TheFolderOfAPath) {
    struct Case {
        const char* path;
        const char* onLinux;
        const char* onWindows;
    };
    const Case cases[] = {
        {"w.g2d", ".", "."},
        {"/w.g2d", "/", "/"},
        {"work/w.g2d", "work", "work"},
        {"/home/a/work/w.g2d", "/home/a/work", "/home/a/work"},
        {"work\\w.g2d", ".", "work"},
        {"C:\\w.g2d", ".", "C:\\"},
        {"C:/work/w.g2d", "C:/work", "C:/work"},
        {"\\\\server\\share\\w.g2d", ".", "\\\\server\\share"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParentFolder(c.path), kWindows ? c.onWindows : c.onLinux) << c.path;
}

TEST(SqliteStoreFiles, LinkingInNeverReplacesWhatIsThere) {
    ScratchDir dir;
    const std::string made = dir.File("w.g2d.new"), target = dir.File("w.g2d");
    WriteFile(made, "made");
    WriteFile(target, "somebody else's");
    bool taken = false;
    EXPECT_NE(LinkIn(made, target, taken), "");
    EXPECT_TRUE(taken);
    EXPECT_EQ(ReadFile(target), "somebody else's");

    std::filesystem::remove(target);
    EXPECT_EQ(LinkIn(made, target, taken), "");
    EXPECT_FALSE(taken);
    EXPECT_EQ(ReadFile(target), "made");
    EXPECT_EQ(Exists(made), !kWindows);

    // The system's reasons read alike on both.
    EXPECT_EQ(LinkIn(dir.File("absent"), dir.File("other"), taken), "No such file or directory");
    EXPECT_FALSE(taken);
    EXPECT_FALSE(Exists(dir.File("other")));
}

TEST(SqliteStoreFiles, TheMakersLockKeepsMakersApartButNotTheFilesWriters) {
    ScratchDir dir;
    const std::string path = dir.File("w.g2d.new");
    {
        LockedFile first(path);
        ASSERT_EQ(first.OpenError(), "");
        ASSERT_TRUE(first.TryLock());
        LockedFile second(path);
        ASSERT_EQ(second.OpenError(), "");
        EXPECT_FALSE(second.TryLock());
        // SQLite writes the file while its maker holds the lock.
        WriteFile(path, std::string(8192, 'x'));
        EXPECT_EQ(ReadFile(path), std::string(8192, 'x'));
        long long size = 0;
        std::string error;
        EXPECT_TRUE(first.Size(size, error)) << error;
        EXPECT_EQ(size, 8192);
        EXPECT_TRUE(first.Empty(error)) << error;
        EXPECT_TRUE(first.Size(size, error)) << error;
        EXPECT_EQ(size, 0);
    }
    // The lock went with its file.
    LockedFile again(path);
    EXPECT_TRUE(again.TryLock());

    LockedFile nowhere(dir.File("missing/w.g2d.new"));
    EXPECT_EQ(nowhere.OpenError(), "No such file or directory");
    EXPECT_FALSE(nowhere.TryLock());
}

TEST(SqliteStoreFiles, WhatIsAtAPath) {
    ScratchDir dir;
    WriteFile(dir.File("file"), "12345");
    std::filesystem::create_directory(dir.File("folder"));
    const PathInfo file = LookAt(dir.File("file")), folder = LookAt(dir.File("folder")),
                   absent = LookAt(dir.File("absent")), beneath = LookAt(dir.File("absent/file"));
    EXPECT_TRUE(file.exists && file.regularFile && !file.readOnly);
    EXPECT_EQ(file.size, 5);
    EXPECT_TRUE(folder.exists && !folder.regularFile);
    for (const PathInfo& nothing : {absent, beneath}) {
        EXPECT_FALSE(nothing.exists);
        EXPECT_EQ(nothing.error, "");
    }
    std::filesystem::permissions(dir.File("file"), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                       std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(LookAt(dir.File("file")).readOnly);
    EXPECT_FALSE(FolderIsReadOnly(dir.Path()));
}

}  // namespace
}  // namespace geo2d::nodestore::testing
