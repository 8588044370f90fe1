// Real windows for the Windows build's dialog tests, made with the Windows
// headers in a translation unit of its own (the framework's declarations of
// the Win32 subset cannot share one with them). Handles are HWNDs.
#pragma once

// A visible, enabled top-level window of this thread; null on failure.
void* CreateTestOwnerWindow();
void DestroyTestOwnerWindow(void* window);
bool IsTestWindowEnabled(void* window);
// The window's owner (GW_OWNER); null when it has none.
void* TestWindowOwner(void* window);

// A message-only window of this thread that counts the messages of
// SendFromAnotherThread it has handled.
void* CreateTestReceiverWindow();
void DestroyTestReceiverWindow(void* window);
int TestMessagesReceived(void* window);
// A thread of its own sends window a message without waiting for it to be
// handled (SendNotifyMessage), as another program's activation change
// sends this thread's windows theirs; returns once the message waits for
// the window's thread, which handles it the next time it looks at its
// queue.
void SendFromAnotherThread(void* window);
