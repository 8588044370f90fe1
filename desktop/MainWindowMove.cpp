// The main window's moves of objects (see MainWindow.h): a drop at the end
// of a drag in the tree, and Alt+Up or Alt+Down on the selected object, each
// one command of the workspace through DesktopWorkspace::Move, the moved
// object selected at its new place afterwards.
#include "MainWindow.h"

#include <vector>

#include "WindowText.h"

namespace geo2d::desktop {

void MainWindow::MoveObject(ObjectHandle object, ObjectHandle parent, long position) {
    if (!m_workspace || m_inCommand || !object || !parent) return;
    m_inCommand = true;
    ObjectHandle moved = nullptr;
    CommandOutcome outcome;
    try {
        outcome = m_workspace->Move(object, parent, position, &moved);
    } catch (...) {
        m_inCommand = false;
        throw;
    }
    m_inCommand = false;
    AfterCommand(outcome);
    if (moved) m_tree->Select(moved);
}

// The selected object's place among its parent's rows of its kind: one up
// or one down, as far as there are siblings of its kind.
void MainWindow::MoveSelected(int step) {
    ObjectHandle object = m_tree ? m_tree->Selected() : nullptr;
    ObjectHandle parent = object && m_workspace ? m_workspace->Parent(object) : nullptr;
    if (!parent || m_inCommand) {
        MessageBeep(MB_OK);
        return;
    }
    const bool layer = m_workspace->Facts(object).isContainer;
    std::vector<ObjectHandle> kind;
    for (ObjectHandle row : m_workspace->Rows(parent))
        if (m_workspace->Facts(row).isContainer == layer) kind.push_back(row);
    long at = 0;
    while (static_cast<size_t>(at) < kind.size() && kind[static_cast<size_t>(at)] != object) ++at;
    const long to = at + step;
    if (to < 0 || static_cast<size_t>(to) >= kind.size()) {
        MessageBeep(MB_OK);
        SetStatus(FromLibraryText(WorkspaceTree::Label(m_workspace->Facts(object))) +
                  (step < 0 ? L" is first among its siblings already" : L" is last among its siblings already"));
        return;
    }
    MoveObject(object, parent, to);
}

}  // namespace geo2d::desktop
