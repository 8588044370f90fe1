// The Modules window (Help > Modules...): a modal dialog owned by the main
// window that lists, in two report-view lists, every module loaded (the
// library first; one row per type it brought: the module's file, its API
// version, the type's kind, name and GUID, the folder it came from) and
// every module refused with the reason; a line above them says how many of
// each, or that the program started with --no-modules. Close, Enter, Esc
// and the close box close it.
//
// And the one message box of a program start that tells the person which
// modules were refused, owned by the main window.
//
// UI thread. The report is borrowed for the call; texts cross into the
// windows through WindowText.
#pragma once

#include <windows.h>

#include "ModuleReport.h"

namespace geo2d::desktop {

// Child ids of the Modules window.
enum ModulesWindowChild : int {
    kModulesSummaryId = 101,
    kModulesLoadedTitleId,
    kModulesLoadedListId,
    kModulesRefusedTitleId,
    kModulesRefusedListId,
};

// The window's caption, as a person (and a test) finds it.
extern const wchar_t* const kModulesWindowCaption;

// Runs the dialog until the person closes it.
void ShowModulesWindow(HWND owner, const ModuleReport& report);

// One warning box owned by owner listing every refusal and problem of the
// report, and that the program goes on without those modules. False (and no
// box) when there is nothing to tell.
bool TellRefusedModules(HWND owner, const ModuleReport& report);

}  // namespace geo2d::desktop
