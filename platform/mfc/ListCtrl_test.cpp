// The list view: what the dialogs set by messages and by CListCtrl reads
// back the same, rows stay in the order they were appended, and clicks hit
// rows by their rectangles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "platform/mfc/ScriptedModalAnswerer.h"
#include "testdata/TestResource.h"

namespace {

using geo2d::mfc::DialogView;
using geo2d::mfc::ScriptedModalAnswerer;

// Runs a test body on its list while the dialog initialises.
class CListDialog : public CDialog {
public:
    explicit CListDialog(std::function<void(CListCtrl&)> body) : CDialog(IDD_TEST_LIST), m_body(std::move(body)) {}
    CListCtrl m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TEST_LIST, m_list); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_body(m_list);
        return TRUE;
    }

private:
    std::function<void(CListCtrl&)> m_body;
};

class ListCtrlTest : public ::testing::Test {
protected:
    // Runs body inside the dialog and answers the view after it.
    DialogView Run(std::function<void(CListCtrl&)> body) {
        DialogView view;
        answerer.ExpectDialog(IDD_TEST_LIST).Capture(&view).Escape();
        CListDialog dialog(std::move(body));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        return view;
    }

    AFX_MAINTAIN_STATE2 moduleState{AfxGetStaticModuleState()};
    ScriptedModalAnswerer answerer;
};

TEST_F(ListCtrlTest, TheLookSetByMessagesReadsBackThroughTheWrapperAndTheView) {
    DialogView view = Run([](CListCtrl& list) {
        EXPECT_EQ(list.GetBkColor(), RGB(255, 255, 255));
        list.SendMessage(LVM_SETBKCOLOR, 0, 0xFFF7F7);
        list.SendMessage(LVM_SETTEXTCOLOR, 0, 0xFF0000);
        list.SendMessage(LVM_SETTEXTBKCOLOR, 0, 0xFFF7F7);
        list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        // A mask limits the change to its bits.
        DWORD previous = static_cast<DWORD>(list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0));
        EXPECT_EQ(previous, static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
        EXPECT_EQ(list.GetBkColor(), RGB(247, 247, 255));
        EXPECT_EQ(list.GetTextColor(), RGB(0, 0, 255));
    });
    const auto& list = view.Find(IDC_TEST_LIST)->list;
    EXPECT_EQ(list.bkColor, 0xFFF7F7u);
    EXPECT_EQ(list.textColor, 0xFF0000u);
    EXPECT_EQ(list.textBkColor, 0xFFF7F7u);
    EXPECT_EQ(list.extendedStyle, static_cast<DWORD>(LVS_EX_FULLROWSELECT));
    EXPECT_EQ(view.Find(IDC_TEST_LIST)->style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
}

TEST_F(ListCtrlTest, RowsAreAppendedInOrderWithTheirColumnTexts) {
    DialogView view = Run([](CListCtrl& list) {
        EXPECT_EQ(list.InsertColumn(0, "类型名称", LVCFMT_LEFT, -1, -1), 0);
        EXPECT_EQ(list.InsertColumn(1, "类型描述", LVCFMT_LEFT, -1, -1), 1);
#if !defined(_WIN32)
        // No width given: 0 in memory; a real list view gives the column a
        // small width of its own.
        EXPECT_EQ(list.GetColumnWidth(0), 0);
#endif
        EXPECT_TRUE(list.SendMessage(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(120, 0)));
        EXPECT_TRUE(list.SetColumnWidth(1, 120));
        EXPECT_FALSE(list.SetColumnWidth(2, 120));
        const char* rows[][2] = {{"矢量", "矢量图层"}, {"栅格", "栅格图层"}, {"注记", ""}};
        for (const auto& row : rows) {
            int n = static_cast<int>(list.SendMessage(LVM_GETITEMCOUNT));
            EXPECT_EQ(list.InsertItem(LVIF_TEXT, n, row[0], 0, 0, 0, 0), n);
            EXPECT_TRUE(list.SetItemText(list.GetItemCount() - 1, 1, row[1]));
        }
        EXPECT_EQ(list.InsertItem(99, "末"), 3);  // past the end: appended
        EXPECT_EQ(list.InsertItem(-1, "无"), -1);
        EXPECT_FALSE(list.SetItemText(4, 0, "无"));
        EXPECT_FALSE(list.SetItemText(0, 2, "无"));  // no third column
        EXPECT_EQ(list.GetItemText(1, 1), "栅格图层");
        EXPECT_EQ(list.GetItemText(7, 0), "");
        EXPECT_TRUE(list.DeleteItem(3));
    });
    const auto& list = view.Find(IDC_TEST_LIST)->list;
    ASSERT_EQ(list.columns.size(), 2u);
    EXPECT_EQ(list.columns[1].heading, "类型描述");
    EXPECT_EQ(list.columns[1].width, 120);
    EXPECT_EQ(list.rows, (std::vector<std::vector<std::string>>{{"矢量", "矢量图层"}, {"栅格", "栅格图层"}, {"注记", ""}}));
}

// True when the list's last row ends less than a click's margin above the
// bottom of its client area.
bool ReachesTheBottom(CListCtrl& list) {
    int count = list.GetItemCount();
    if (count == 0) return false;
    RECT client{}, last{LVIR_BOUNDS, 0, 0, 0};
    ::GetClientRect(list.m_hWnd, &client);
    list.SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
    return last.bottom + 2 >= client.bottom;
}

TEST_F(ListCtrlTest, AClickBelowTheRowsNeedsRoomThereAndEveryRowCanBeClicked) {
    // A full list has rows down to its bottom; how many that takes is the
    // platform's geometry (5 in memory, with 16-pixel rows).
    const int kFull = -1;
    struct Case {
        int rows;
        bool roomBelow;
    } cases[] = {{0, true}, {3, true}, {kFull, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        answerer.Reset();
        auto& script = answerer.ExpectDialog(IDD_TEST_LIST);
        if (c.rows != 0) script.ClickRow(c.rows == kFull ? 0 : c.rows - 1);
        script.ClickBelowRows().Escape();
        CListDialog dialog([&](CListCtrl& list) {
            list.InsertColumn(0, "名");
            for (int i = 0; i < c.rows; ++i) list.InsertItem(i, "行");
            while (c.rows == kFull && !ReachesTheBottom(list)) list.InsertItem(list.GetItemCount(), "行");
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        if (c.roomBelow) {
            EXPECT_TRUE(answerer.Satisfied()) << answerer.Report();
        } else {
            ASSERT_FALSE(answerer.Failures().empty());
            EXPECT_NE(answerer.Failures()[0].find("no empty area"), std::string::npos) << answerer.Report();
        }
    }
}

TEST(ListCtrlDetachedTest, AListWithoutItsWindowAnswersNothingAndKeepsNothing) {
    CListCtrl list;
    EXPECT_EQ(list.InsertColumn(0, "名"), -1);
    EXPECT_EQ(list.InsertItem(0, "行"), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetItemText(0, 0), "");
    EXPECT_FALSE(list.SetItemText(0, 0, "行"));
}

}  // namespace
