// The window backend on real Win32 windows, the default on Windows: dialogs
// built by the dialog manager from the module's own RT_DIALOG templates and
// run in its modal loop, controls subclassed so that their messages reach
// the framework's CWnd objects, message boxes (user32's own) answered
// through the modal seam, and a person's input delivered through the
// message queue.
#pragma once

#include "platform/mfc/WindowBackend.h"

namespace geo2d::mfc {

// The process's Win32 backend, made on first use on the user-interface
// thread; never destroyed.
WindowBackend& Win32Backend();

}  // namespace geo2d::mfc
