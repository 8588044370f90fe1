// Message maps and run-time class records: what the macros build, the
// order in which maps are searched, and the class record's fields.
#include <gtest/gtest.h>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"

namespace {

// Two command targets, one derived from the other, form a two-level chain of message maps, and
// their counters show which handler ran. The first test sends commands through OnCmdMsg and then
// reads the map tables directly. The second finds an entry with FindMessageEntry and calls its pfn
// by hand, as a dispatcher would. The last takes a dialog class with an empty map and checks its
// run-time class record and the links to its bases.
class CBaseTarget : public CCmdTarget {
public:
    int m_base = 0;
    int m_range = 0;
    afx_msg void OnBase() { ++m_base; }
    afx_msg void OnRange() { ++m_range; }
    DECLARE_MESSAGE_MAP()
};

// Id 11 stands in both maps, so it shows which map is searched first. Id 10 stands only here, so a
// derived object reaches it only through the base-map link.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(10, &CBaseTarget::OnBase)
    ON_COMMAND(11, &CBaseTarget::OnBase)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
public:
    int m_derived = 0;
    int m_notified = 0;
    LPARAM m_lastParam = 0;
    afx_msg void OnDerived() { ++m_derived; }
    afx_msg void OnChange(NMHDR*, LRESULT* pResult) {
        ++m_notified;
        *pResult = 7;
    }
    afx_msg LRESULT OnPrivate(WPARAM, LPARAM lParam) {
        m_lastParam = lParam;
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

// The order of entries matters: the first test reads lpEntries[1] as the ON_NOTIFY entry and
// lpEntries[3] as the end marker, so adding or moving an entry changes those indexes.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(11, &CDerivedTarget::OnDerived)
    ON_NOTIFY(LVN_ITEMCHANGED, 5, &CDerivedTarget::OnChange)
    ON_MESSAGE(WM_USER + 9, &CDerivedTarget::OnPrivate)
END_MESSAGE_MAP()

class CDynamicDialog : public CDialog {
    DECLARE_DYNAMIC(CDynamicDialog)
public:
    CDynamicDialog() : CDialog(1) {}
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CDynamicDialog, CDialog)

BEGIN_MESSAGE_MAP(CDynamicDialog, CDialog)
END_MESSAGE_MAP()

TEST(MessageMapTest, TheMostDerivedEntryWinsAndBaseEntriesStillServeTheRest) {
    CDerivedTarget target;
    EXPECT_TRUE(target.OnCmdMsg(11, BN_CLICKED));
    EXPECT_TRUE(target.OnCmdMsg(10, BN_CLICKED));
    EXPECT_FALSE(target.OnCmdMsg(12, BN_CLICKED));
    EXPECT_FALSE(target.OnCmdMsg(10, EN_CHANGE));  // same id, other notification
    EXPECT_EQ(target.m_derived, 1);
    // The count is 1, not 2: id 10 raised it once, and id 11 stopped at the derived entry without
    // going on to the base map.
    EXPECT_EQ(target.m_base, 1);

    const AFX_MSGMAP* map = target.GetMessageMap();
    ASSERT_EQ(map, CDerivedTarget::GetThisMessageMap());
    EXPECT_EQ(map->pfnGetBaseMap(), CBaseTarget::GetThisMessageMap());
    const AFX_MSGMAP_ENTRY& notify = map->lpEntries[1];
    EXPECT_EQ(notify.nMessage, static_cast<UINT>(WM_NOTIFY));
    EXPECT_EQ(notify.nCode, LVN_ITEMCHANGED);
    EXPECT_EQ(notify.nID, 5u);
    EXPECT_EQ(notify.nSig, static_cast<UINT_PTR>(AfxSig_vNMHDRpl));
    EXPECT_EQ(map->lpEntries[3].nSig, static_cast<UINT_PTR>(AfxSig_end));
}

TEST(MessageMapTest, NotificationsAndOtherMessagesReachTheirHandlersWithTheirResults) {
    CDerivedTarget target;
    NMHDR header{nullptr, 5, LVN_ITEMCHANGED};
    const AFX_MSGMAP_ENTRY* entry = target.FindMessageEntry(WM_NOTIFY, header.code, 5);
    ASSERT_NE(entry, nullptr);
    LRESULT result = 0;
    // The header travels as the LPARAM, and the handler writes its 7 through the result pointer.
    entry->pfn(&target, 5, reinterpret_cast<LPARAM>(&header), &result);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(target.FindMessageEntry(WM_NOTIFY, NM_CLICK, 5), nullptr);
    EXPECT_EQ(target.FindMessageEntry(WM_NOTIFY, LVN_ITEMCHANGED, 6), nullptr);

    entry = target.FindMessageEntry(WM_USER + 9, 0, 0);
    ASSERT_NE(entry, nullptr);
    // Here result still holds 7 from the notification, so reading 42 afterwards proves that the
    // call stored the handler's return value.
    entry->pfn(&target, 0, 99, &result);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(target.m_lastParam, 99);
}

TEST(RuntimeClassTest, DynamicClassesNameTheirClassSizeSchemaAndBase) {
    CDynamicDialog dialog;
    CRuntimeClass* record = dialog.GetRuntimeClass();
    ASSERT_EQ(record, RUNTIME_CLASS(CDynamicDialog));
    EXPECT_STREQ(record->m_lpszClassName, "CDynamicDialog");
    EXPECT_EQ(record->m_nObjectSize, static_cast<int>(sizeof(CDynamicDialog)));
    EXPECT_EQ(record->m_wSchema, 0xFFFFu);
    // DECLARE_DYNAMIC gives type information only, without creation by name, so the record has no
    // create function.
    EXPECT_EQ(record->m_pfnCreateObject, nullptr);
    EXPECT_EQ(record->m_pfnGetBaseClass(), RUNTIME_CLASS(CDialog));
    EXPECT_EQ(record->m_pBaseClass, RUNTIME_CLASS(CDialog));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(dialog.IsKindOf(RUNTIME_CLASS(CEdit)));
    EXPECT_STREQ(RUNTIME_CLASS(CDialog)->m_lpszClassName, "CDialog");
}

}  // namespace
