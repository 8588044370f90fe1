// Opening a workspace in the main window (see MainWindow.h).
#include <windows.h>

#include "MainWindow.h"
#include "UnshownText.h"
#include "WindowText.h"

namespace geo2d::desktop {
namespace {

// The full path of a workspace file (empty stays empty: in memory).
std::wstring FullWorkspacePath(const std::wstring& path) {
    if (path.empty()) return path;
    wchar_t buffer[MAX_PATH * 2] = {0};
    return GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr) > 0 ? std::wstring(buffer) : path;
}

}  // namespace

bool MainWindow::OpenWorkspace(const std::wstring& path) {
    if (m_inCommand) return false;
    CloseWorkspace();
    const std::wstring full = FullWorkspacePath(path);
    std::string error;
    std::unique_ptr<DesktopWorkspace> workspace;
    workspace = m_opener.Open(ToUtf8(full), &error);
    return ShowWorkspace(full, std::move(workspace), error);
}

bool MainWindow::ShowWorkspace(const std::wstring& full, std::unique_ptr<DesktopWorkspace> workspace,
                               const std::string& error) {
    m_workspace = std::move(workspace);
    RefreshTitle(full);
    if (!m_workspace) {
        SetStatus(L"cannot open " + (full.empty() ? std::wstring(L"an in-memory workspace") : full) + L": " +
                  FromLibraryText(error));
        RefreshMenuBar();
        return false;
    }
    if (!full.empty()) m_recent.Add(full);
    m_path = full;
    m_tree->Show(m_workspace.get());
    RestoreView();
    RefreshVisible();
    RefreshProperties();
    RefreshMenuBar();
    std::wstring opened = L"opened " + FromLibraryText(m_workspace->Description());
    const std::vector<UnshownObjects> unshown = m_workspace->Unshown();
    if (!unshown.empty())
        opened += L"; " + FromUtf8(UnshownCount(unshown)) + L" not shown: no loaded module provides their types";
    SetStatus(opened);
    RefreshUnshown(true);
    return true;
}

}  // namespace geo2d::desktop
