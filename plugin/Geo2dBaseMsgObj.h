// CGeo2dBaseMsgObj: the kernel listener that answers which elements of the
// workspace are visible (MSG_QUERY_VISIBLE_ELEMENTS). Each layer root owns
// exactly one.
//
// States: holding nothing (m_pElements null, count 0) or lending an array
// (non-null, count >= 1). A query first releases what is lent, so the asker
// may read the array until the next query reaches this listener or the
// listener is destroyed; the asker never frees or changes it. The array holds
// plain pointers to elements that the host's element manager owns.
//
// Messages come on the host's user-interface thread, synchronously: the asker
// passes the addresses of its own variables.
#pragma once

#include <cstdint>

#include "kernel/MessageKernel.h"
#include "vesk/Framework.h"

class CGeo2dBaseMsgObj : public ORVANE_VESK_KERNEL::CMessageListenerBase {
public:
    // Registers with the kernel; holds nothing.
    CGeo2dBaseMsgObj();
    CGeo2dBaseMsgObj(const CGeo2dBaseMsgObj&) = delete;
    CGeo2dBaseMsgObj& operator=(const CGeo2dBaseMsgObj&) = delete;
    // Releases a lent array, then unregisters.
    ~CGeo2dBaseMsgObj() override;

    // For MSG_QUERY_VISIBLE_ELEMENTS: wParam is the address of the asker's
    // VESK::Element** and lParam that of its long count; runs the query.
    // Every other message is ignored. Returns 1 in all cases.
    using ORVANE_VESK_KERNEL::CMessageListenerBase::OnNotifyMessage;
    long OnNotifyMessage(long msg, UINT_PTR wParam, LONG_PTR lParam) override;

    // Lends the visible elements of the default element manager, in the
    // manager's key order, null entries skipped, every element type counted.
    // 1 with both out-variables written when at least one is visible; 0 with
    // *countOut 0 and *elementsOut untouched otherwise (also without a
    // workspace or a default element manager). When memory runs out the
    // allocator's exception passes to the caller, neither variable written.
    int QueryVisibleElements(VESK::Element*** elementsOut, long* countOut);

private:
    void release();

    VESK::Element** m_pElements;
    std::int32_t m_nElementCount;
};
