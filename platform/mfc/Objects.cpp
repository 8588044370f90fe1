// The framework's root classes: run-time class records and the search of
// message maps from the most derived class towards CCmdTarget.
#include "mfc/afxwin.h"

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    // The walk compares record addresses, not names, and starts at this record, so a class counts
    // as derived from itself. A null pBaseClass gives FALSE, since the loop stops before comparing
    // null.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == pBaseClass) return TRUE;
    return FALSE;
}

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr, nullptr};

// The record itself is const, so nothing may be written through the returned pointer.
CRuntimeClass* CObject::GetThisClass() { return const_cast<CRuntimeClass*>(&classCObject); }

CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The search has no entry count and stops only at AfxSig_end, so every map must end with such
    // an entry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Commands and notifications match on message, code and id range; any
// other message on the message alone.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    bool keyed = nMessage == WM_COMMAND || nMessage == WM_NOTIFY;
    // Derived maps come first and the first match wins, so a derived entry hides a base one.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry) {
            if (entry->nMessage != nMessage) continue;
            // Both range ends are inclusive: an entry for 100 to 103 takes 103 but not 104.
            if (!keyed || (entry->nCode == nCode && entry->nID <= nID && nID <= entry->nLastID)) return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!entry) return FALSE;
    LRESULT unused = 0;
    entry->pfn(this, 0, 0, &unused);
    // TRUE means a handler was found; its result is dropped.
    return TRUE;
}
