// The workspaces opened last, newest first, for the File menu; kept in the
// user's registry under a key the host names, so that they outlive the
// program. UI thread.
#pragma once

#include <string>
#include <vector>

namespace geo2d::desktop {

class RecentWorkspaces {
public:
    static constexpr size_t kKept = 5;

    // Reads the list from HKEY_CURRENT_USER\<key>; an empty key keeps the
    // list in memory only.
    explicit RecentWorkspaces(std::wstring key);

    const std::vector<std::wstring>& Paths() const { return m_paths; }
    // Puts path first (moving it when listed already), keeps kKept, and
    // writes the list back.
    void Add(const std::wstring& path);

private:
    void Save() const;

    std::wstring m_key;
    std::vector<std::wstring> m_paths;
};

}  // namespace geo2d::desktop
