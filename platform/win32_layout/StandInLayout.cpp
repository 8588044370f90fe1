// Our declarations, described by themselves.
#include "win32/CommCtrl.h"
#include "win32/WinTypes.h"
#include "win32/WinUser.h"

#include "platform/win32_layout/Win32Layout.h"

std::vector<geo2d::win32_layout::Entry> geo2d::win32_layout::StandInLayout() {
    // The GEO2D_ macros of Win32Layout.h append to a variable called entries, so this local must
    // keep that name.
    std::vector<Entry> entries;
#include "Win32Declarations.inc"
#include "platform/win32_layout/FunctionMacroSamples.inc"
    return entries;
}
