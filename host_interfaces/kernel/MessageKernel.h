// The host kernel's message system. A listener receives every message posted
// to all listeners from the end of its construction to the start of its
// destruction. Delivery is synchronous on the caller's (the user-interface)
// thread: the parameters may be addresses of the sender's local variables.
//
// The parameters are pointer-wide (UINT_PTR, LONG_PTR): on the 64-bit
// platform a 32-bit parameter would cut the addresses that senders pass.
#pragma once

#include "win32/WinTypes.h"

namespace ORVANE_VESK_KERNEL {

class CMessageListenerBase {
public:
    // Registers this listener, after every listener already registered.
    // That happens before a derived class's constructor runs: a derived
    // listener that posts to all from its own constructor receives the
    // message itself, with its own members only partly built.
    CMessageListenerBase();
    // A copy is a listener of its own, registered like a new one.
    CMessageListenerBase(const CMessageListenerBase& other);
    // Registration is not copied: both sides stay registered as they were.
    CMessageListenerBase& operator=(const CMessageListenerBase& other);
    // Unregisters; a delivery in progress does not reach this listener again.
    virtual ~CMessageListenerBase();

    // Called on the user-interface thread for each message posted to this
    // listener or to all. The result is the listener's own; the base returns 1.
    virtual long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam);
    // Named messages; the base ignores them and returns 1.
    virtual long OnNotifyMessage(const char* msg, UINT_PTR wParam, LONG_PTR lParam);
};

// Target value that addresses every live listener.
inline CMessageListenerBase* const MSG_TARGET_ALL_LISTENERS = reinterpret_cast<CMessageListenerBase*>(0xFFFF);

class CMessageOper {
public:
    // Delivers msg to target, or with MSG_TARGET_ALL_LISTENERS to every
    // listener in registration order, and returns after delivery. Listeners
    // created during a delivery get the next message, not this one. Returns
    // the number of listeners reached (0 for an unknown target).
    static long PostMessageA(CMessageListenerBase* target, long msg, UINT_PTR wParam, LONG_PTR lParam);
    // Named form, delivered through the listeners' named operation.
    static long PostMessageA(CMessageListenerBase* target, const char* msg, UINT_PTR wParam, LONG_PTR lParam);
};

}  // namespace ORVANE_VESK_KERNEL
