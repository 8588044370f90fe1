// Scratch folders: a fresh name is tried until one can be created, so that
// parallel tests never share a folder.
#include "platform/testing/ScratchDir.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace geo2d::test_system {

ScratchDir::ScratchDir() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("geo2d-test-" + std::to_string(names()));
        if (std::filesystem::create_directory(candidate, error)) {
            m_strPath = candidate.generic_string();
            return;
        }
    }
}

// What a test made read-only is made writable first: Windows removes no
// file with the read-only attribute, and POSIX nothing in a folder without
// write permission.
ScratchDir::~ScratchDir() {
    if (m_strPath.empty()) return;
    std::error_code ignored;
    for (std::filesystem::recursive_directory_iterator it(m_strPath, ignored), end; it != end; it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_strPath, ignored);
}

}  // namespace geo2d::test_system
