// The filter box and the properties pane of a person at the desktop host
// (see DesktopSession.h).
#include "MainWindow.h"
#include "WindowText.h"
#include "testing/DesktopDriver.h"
#include "testing/DesktopSession.h"

namespace geo2d::desktop::testing {

bool DesktopSession::TypeFilter(const std::string& text) { return m_driver->TypeFilter(text); }

// Replaces the box's whole content in one call and leaves the keyboard focus where it was, unlike
// TypeFilter.
void DesktopSession::PasteFilter(const std::string& text) {
    SetWindowTextW(m_window->FilterBoxHandle(), FromUtf8(text).c_str());
}

void DesktopSession::FocusFilter() { SetFocus(m_window->FilterBoxHandle()); }

bool DesktopSession::EscapeFilter() {
    // The key goes to whichever control has the focus, so without this check Esc could land
    // outside the box.
    if (!m_driver->FilterHasFocus()) return false;
    m_driver->TypeToFocus(VK_ESCAPE);
    return m_driver->FilterText().empty() && m_driver->TreeHasFocus();
}

ObjectHandle DesktopSession::Object(const std::vector<std::string>& path) {
    HTREEITEM item = m_driver->Reach(path);
    if (!item) return nullptr;
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    // The item's lParam carries the object's handle, and a failed read gives null just as a
    // missing item does.
    return TreeView_GetItem(m_window->TreeHandle(), &read) ? reinterpret_cast<ObjectHandle>(read.lParam) : nullptr;
}

void DesktopSession::RunCommand(ObjectHandle object, const std::string& caption) {
    m_window->RunCommand(object, caption);
}

void DesktopSession::ShowChanges(const CommandOutcome& outcome) {
    // After a rebuild the view is filled again from the workspace itself; otherwise only the
    // listed changes are applied to the items it already has.
    if (outcome.treeRebuilt) m_window->Tree().Show(m_window->Workspace());
    else m_window->Tree().Apply(outcome.changes);
}

DesktopWorkspace* DesktopSession::Workspace() const { return m_window->Workspace(); }

std::string DesktopSession::ShownTree() const { return m_driver->TreeText(); }

std::vector<std::vector<std::string>> DesktopSession::Properties(const std::vector<std::string>& path) {
    HTREEITEM item = m_driver->Reach(path);
    if (!item || !m_driver->Click(item)) return {};
    // The pane follows the selection, so what the click set off has to run before the rows are
    // read.
    m_driver->Settle();
    return m_driver->PropertiesRows();
}

}  // namespace geo2d::desktop::testing
