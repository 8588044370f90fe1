// The host's opening of a workspace on a thread of its own, started before
// the main window is made, so that the window is made and shown while the
// store is read and the tree is built (a program's start: MainWindow::
// ShowOpening, then MainWindow::OpenWorkspace(opening)).
//
// Only the opening's thread touches the workspace until Take has joined it;
// after Take the workspace is the caller's, used on the user-interface
// thread alone, as every DesktopWorkspace is. The opener is borrowed until
// Take (or the destructor, which waits for the thread too). Started while no
// workspace of the opener is open: the host's workspace is one per process.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "DesktopWorkspace.h"

namespace geo2d::desktop {

class WorkspaceOpening final {
public:
    // Starts opening the workspace at path (empty: in memory; otherwise made
    // a full path first, relative to the current folder as it is now).
    WorkspaceOpening(WorkspaceOpener& opener, const std::wstring& path);
    WorkspaceOpening(const WorkspaceOpening&) = delete;
    WorkspaceOpening& operator=(const WorkspaceOpening&) = delete;
    ~WorkspaceOpening();

    // The full path being opened; empty for an in-memory workspace.
    const std::wstring& Path() const { return m_path; }
    // Waits for the opening to end: the workspace, or null with the reason
    // (CP936) in *error. An exception out of the opening comes out here, on
    // the caller's thread. Once only; null after that.
    std::unique_ptr<DesktopWorkspace> Take(std::string* error);

private:
    void Open(WorkspaceOpener& opener, const std::string& file);
    void Join();

    std::wstring m_path;
    std::unique_ptr<DesktopWorkspace> m_workspace;
    std::string m_error;
    std::exception_ptr m_failure;
    bool m_taken = false;
    std::thread m_thread;
};

// The full path of a workspace file (empty stays empty: in memory).
std::wstring FullWorkspacePath(const std::wstring& path);

}  // namespace geo2d::desktop
