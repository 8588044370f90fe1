// The main window with several objects selected (see MainWindow.h): its
// popup menu offers the clicked object's items, the ones that act on each
// selected object (show, hide, delete) enabled and the others greyed; the
// check boxes, Space and Delete act on the selection. A command of several
// is one command of the workspace; a deletion of several asks once, in a
// box owned by this window, and the library's own question of each
// deletion is then answered with that answer. Selected objects that do not
// offer the action (the root, whose items stand for the whole tree) are
// left out; when one object is left, it runs as a command of its own.
#include "MainWindow.h"

#include "ObjectMenu.h"
#include "WindowText.h"

namespace geo2d::desktop {
namespace {

const wchar_t kQuestionCaption[] = L"Geo2D Layer Tree";

// The first of the captions the menu offers as a command; null when none.
const std::string* FirstOffered(const std::vector<MenuEntry>& menu, const std::vector<std::string>& captions) {
    for (const std::string& caption : captions)
        for (const MenuEntry& entry : menu)
            if (entry.kind == MenuEntry::Kind::Command && entry.caption == caption) return &caption;
    return nullptr;
}

// The menu's items with those that act on one object alone greyed.
std::vector<MenuEntry> ForSeveral(std::vector<MenuEntry> menu) {
    for (MenuEntry& entry : menu)
        if (entry.kind != MenuEntry::Kind::Separator) entry.enabled = ActionOf(entry.caption) != GroupAction::None;
    return menu;
}

}  // namespace

bool MainWindow::ActsOnSelection(ObjectHandle object) const {
    return m_tree && m_tree->SelectedCount() > 1 && m_tree->IsSelected(object);
}

void MainWindow::ShowSelectionMenu(ObjectHandle object, POINT at) {
    ObjectMenu menu(ForSeveral(m_workspace->Menu(object)));
    const std::string* caption = menu.Track(m_window, at);
    if (!caption) return;
    const GroupAction action = ActionOf(*caption);
    if (action != GroupAction::None) RunOnSelection(action);
}

void MainWindow::RunOnSelection(GroupAction action) {
    if (!m_workspace || m_inCommand) return;
    std::vector<ObjectPick> picks;
    for (ObjectHandle object : m_tree->SelectedObjects())
        if (const std::string* caption = FirstOffered(m_workspace->Menu(object), ItemsOf(action)))
            picks.push_back(ObjectPick{object, *caption});
    if (picks.empty()) MessageBeep(MB_OK);
    else if (picks.size() == 1) RunCommand(picks[0].object, picks[0].caption);
    else RunPicks(picks, action);
}

// The one question of a deletion of several goes through the platform's
// modal seam as every message box of the program does.
void MainWindow::RunPicks(const std::vector<ObjectPick>& picks, GroupAction action) {
    const std::string label = GroupLabel(action, picks.size());
    const bool deleting = action == GroupAction::Delete;
    if (deleting) {
        std::vector<ObjectHandle> objects;
        for (const ObjectPick& pick : picks) objects.push_back(pick.object);
        const std::wstring question = FromUtf8(GroupDeletionQuestion(picks.size(), m_workspace->UnshownBelow(objects)));
        if (MessageBoxW(m_window, question.c_str(), kQuestionCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            SetStatus(FromUtf8(GroupKeptStatus(picks.size())));
            return;
        }
    }
    m_inCommand = true;
    CommandOutcome outcome;
    try {
        outcome = m_workspace->RunEach(picks, label, deleting);
    } catch (...) {
        m_inCommand = false;
        throw;
    }
    m_inCommand = false;
    AfterCommand(outcome);
}

}  // namespace geo2d::desktop
