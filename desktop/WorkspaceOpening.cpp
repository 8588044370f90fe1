// The opening of a workspace on a thread of its own (see WorkspaceOpening.h).
#include "WorkspaceOpening.h"

#include <windows.h>

#include <system_error>

#include "WindowText.h"

namespace geo2d::desktop {

std::wstring FullWorkspacePath(const std::wstring& path) {
    if (path.empty()) return path;
    wchar_t buffer[MAX_PATH * 2] = {0};
    return GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr) > 0 ? std::wstring(buffer) : path;
}

// Without a thread to be had, the workspace is opened here.
WorkspaceOpening::WorkspaceOpening(WorkspaceOpener& opener, const std::wstring& path) : m_path(FullWorkspacePath(path)) {
    auto open = [this, &opener, file = ToUtf8(m_path)] { Open(opener, file); };
    try {
        m_thread = std::thread(open);
    } catch (const std::system_error&) {
        open();
    }
}

// Whatever the opening throws is kept for Take: nothing is swallowed, and
// nothing leaves the thread, which would end the program.
void WorkspaceOpening::Open(WorkspaceOpener& opener, const std::string& file) {
    try {
        m_workspace = opener.Open(file, &m_error);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

WorkspaceOpening::~WorkspaceOpening() { Join(); }

void WorkspaceOpening::Join() {
    if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<DesktopWorkspace> WorkspaceOpening::Take(std::string* error) {
    Join();
    if (m_taken) return nullptr;
    m_taken = true;
    if (m_failure) std::rethrow_exception(m_failure);
    if (!m_workspace) *error = m_error;
    return std::move(m_workspace);
}

}  // namespace geo2d::desktop
