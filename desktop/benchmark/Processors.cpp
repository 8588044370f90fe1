// Holding the benchmark to some processors (see Processors.h), with the
// process's affinity mask.
#include "Processors.h"

#include <windows.h>

namespace geo2d::desktop::bench {
namespace {

DWORD_PTR g_allowed = 0;  // the mask the process started with; 0 before the first hold

}  // namespace

bool HoldToProcessors(int count) {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return false;
    if (!g_allowed) g_allowed = process;
    DWORD_PTR held = 0;
    int taken = 0;
    for (DWORD_PTR bit = 1; bit && taken < count; bit <<= 1)
        if (g_allowed & bit) {
            held |= bit;
            ++taken;
        }
    return taken == count && SetProcessAffinityMask(GetCurrentProcess(), held);
}

void ReleaseProcessors() {
    if (g_allowed) SetProcessAffinityMask(GetCurrentProcess(), g_allowed);
}

}  // namespace geo2d::desktop::bench
