// Waiting for a person inside a modal loop, in plain types (the framework's
// side of the answerer cannot see the Windows headers). UI thread.
#pragma once

#include <functional>

namespace geo2d::desktop {

// Runs the thread's messages, the dialog manager's keys for window first,
// until ended() answers true or window is gone. A WM_QUIT ends the wait and
// is posted again for the outer loop.
void WaitWhileOpen(void* window, const std::function<bool()>& ended);
// Waits until the message box has ended and answers the last button that
// was pressed (Esc and the close box press IDCANCEL where the box has one);
// fallback when the box went without one.
int WaitForButton(void* box, int fallback);

}  // namespace geo2d::desktop
