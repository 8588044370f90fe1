// The menu bar's help texts (see MenuHelp.h), one row per command.
#include "MenuHelp.h"

#include "CommandWords.h"
#include "MainWindow.h"
#include "WindowText.h"

namespace geo2d::desktop {
namespace {

struct HelpRow {
    UINT id;
    const wchar_t* help;
};

const HelpRow kBarHelp[] = {
    {kCommandNew, L"Makes a new workspace file and opens it"},
    {kCommandOpen, L"Opens a workspace file"},
    {kCommandExit, L"Closes the window; the workspace keeps every command"},
    {kCommandUndo, L"Takes back the last command"},
    {kCommandRedo, L"Brings back the command taken back last"},
    {kCommandExpandAll, L"Opens every layer of the tree"},
    {kCommandCollapseAll, L"Closes every layer of the tree but the root"},
    {kCommandMoveSplitter, L"Moves the bar between the tree and the panes with the arrow keys; Enter keeps it"},
    {kCommandModules, L"Lists the modules loaded and those refused"},
    {kCommandAbout, L"Shows the program's version"},
};

const wchar_t* const kMenuHelp[] = {
    L"Makes and opens workspaces",
    L"Takes back and brings back commands",
    L"Opens and closes the tree's layers, and moves the splitter",
    L"The modules and the program's version",
};

}  // namespace

std::wstring MenuBarHelp(UINT id) {
    for (const HelpRow& row : kBarHelp)
        if (row.id == id) return row.help;
    if (id >= kCommandRecentFirst && id < kCommandRecentFirst + RecentWorkspaces::kKept)
        return L"Opens this workspace again";
    return L"";
}

std::wstring MenuBarMenuHelp(UINT position) {
    return position < sizeof kMenuHelp / sizeof kMenuHelp[0] ? kMenuHelp[position] : L"";
}

std::wstring ObjectMenuHelp(const std::string& caption) { return FromLibraryText(CommandHelp(caption)); }

}  // namespace geo2d::desktop
