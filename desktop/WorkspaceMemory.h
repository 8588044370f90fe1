// What the main window keeps of each workspace file across restarts: the
// tree's expanded items and its selection, the window's placement (its
// restored rectangle and whether it was maximized) and the splitter's
// place. Kept in the user's registry beside the recent list (the key the
// host names, subkey "Views"), one value per workspace named by its full
// path, for the workspaces of the recent list only; the in-memory
// workspace keeps nothing.
//
// Items are kept as their path of display names from the root (each with
// its rank among same-named siblings), so a kept item that is gone, or
// whose name changed, is passed over. A kept placement off every monitor is brought
// onto the nearest one.
//
// UI thread. The memory borrows nothing; the functions that read or restore
// a view borrow the tree and its workspace for the call.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "DesktopWorkspace.h"
#include "WorkspaceTree.h"

namespace geo2d::desktop {

// An item: one step a level from the root, each "name" or "name\x1en"
// for the n-th (from 1) after the first of that name.
using KeptItem = std::vector<std::wstring>;

struct KeptView {
    std::vector<KeptItem> expanded;  // top down, each parent before its rows
    bool selects = false;            // an item was selected: selected (empty: the root)
    KeptItem selected;
    bool placed = false;
    WINDOWPLACEMENT placement{};
    int split = -1;  // Splitter::Position, or -1 for none
};

class WorkspaceMemory {
public:
    // key: under HKEY_CURRENT_USER; empty keeps nothing.
    explicit WorkspaceMemory(std::wstring key) : m_key(std::move(key)) {}

    // The view kept for the workspace at path (full); false when none.
    bool Read(const std::wstring& path, KeptView* view) const;
    // Keeps view for path, and forgets the views of workspaces not in
    // keep (the recent list). An empty path is not kept.
    void Write(const std::wstring& path, const KeptView& view, const std::vector<std::wstring>& keep) const;

private:
    std::wstring m_key;
};

// The expanded items (those a person sees open) and the selection.
void ReadTreeView(const WorkspaceTree& tree, DesktopWorkspace& workspace, KeptView* view);
// Opens the kept items and selects the kept one, those still there.
void RestoreTreeView(WorkspaceTree& tree, DesktopWorkspace& workspace, const KeptView& view);
// The placement, its restored rectangle moved onto the nearest monitor's
// work area when no monitor shows it.
WINDOWPLACEMENT OnAMonitor(WINDOWPLACEMENT placement);

}  // namespace geo2d::desktop
