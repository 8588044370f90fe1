// The recent workspaces in the registry: values "1".."5" of one key, each a
// path (REG_SZ).
#include "RecentWorkspaces.h"

#include <windows.h>

#include <algorithm>

namespace geo2d::desktop {

RecentWorkspaces::RecentWorkspaces(std::wstring key) : m_key(std::move(key)) {
    if (m_key.empty()) return;
    HKEY handle = nullptr;
    // A key that does not exist yet, as on a first run, leaves the list empty.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
    for (size_t i = 1; i <= kKept; ++i) {
        wchar_t path[MAX_PATH * 2] = {0};
        // One character is held back from the size, so text stored without a terminator still ends
        // in the zero-filled buffer.
        DWORD size = sizeof path - sizeof(wchar_t);
        DWORD type = 0;
        const std::wstring name = std::to_wstring(i);
        // A missing, non-string, empty or overlong value is skipped, and the later ones move up:
        // "1" and "3" alone load as two paths.
        if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(path), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ && path[0])
            m_paths.emplace_back(path);
    }
    RegCloseKey(handle);
}

void RecentWorkspaces::Add(const std::wstring& path) {
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kKept) m_paths.resize(kKept);
    Save();
}

void RecentWorkspaces::Save() const {
    if (m_key.empty()) return;
    HKEY handle = nullptr;
    // If the key cannot be opened for writing, the list in memory still holds the new path.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (size_t i = 1; i <= kKept; ++i) {
        const std::wstring name = std::to_wstring(i);
        if (i > m_paths.size()) {
            // Removes leftovers of a longer list: with three paths, values "4" and "5" go.
            RegDeleteValueW(handle, name.c_str());
            continue;
        }
        const std::wstring& path = m_paths[i - 1];
        // REG_SZ sizes count bytes including the terminator, so L"g" is written as 4 bytes.
        RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(handle);
}

}  // namespace geo2d::desktop
