// The default window backend on Linux: windows kept in memory, nothing drawn.
#pragma once

#include "platform/mfc/WindowBackend.h"

namespace geo2d::mfc {

// The process's in-memory backend; never destroyed.
WindowBackend& MemoryBackend();

}  // namespace geo2d::mfc
