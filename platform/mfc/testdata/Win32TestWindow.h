// A real top-level window for the Windows build's dialog tests, made with
// the Windows headers in a translation unit of its own (the framework's
// declarations of the Win32 subset cannot share one with them). Handles
// are HWNDs.
#pragma once

// A visible, enabled top-level window of this thread; null on failure.
void* CreateTestOwnerWindow();
void DestroyTestOwnerWindow(void* window);
bool IsTestWindowEnabled(void* window);
// The window's owner (GW_OWNER); null when it has none.
void* TestWindowOwner(void* window);
