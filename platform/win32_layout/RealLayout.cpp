// Our declarations' names, described by the real Windows headers.
#include <windows.h>
#include <commctrl.h>

#include "platform/win32_layout/Win32Layout.h"

std::vector<geo2d::win32_layout::Entry> geo2d::win32_layout::RealLayout() {
    std::vector<Entry> entries;
#include "Win32Declarations.inc"
#include "platform/win32_layout/FunctionMacroSamples.inc"
    return entries;
}
