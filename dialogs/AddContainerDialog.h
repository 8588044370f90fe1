// CAddContainerDialog: the modal dialog (template 1001) in which the user
// picks the type of a new child layer and types its name.
//
// The caller (a layer's add-layer command) builds it on its stack with the
// 2D layer manager, stores the child filter of its own factory in m_pFilter,
// runs DoModal with the library's module state current, and after IDOK reads
// m_strName, m_strType and m_strObjectName. The dialog creates nothing and
// changes nothing outside its own members; the filter and the manager are
// borrowed from the host.
//
// Invariant: the list has exactly as many rows as m_arrTypeKey has entries,
// and row i was appended together with entry i (the list is not sorted).
// States inside the modal loop: no type chosen (m_nSelType == -1, the start)
// and type chosen (m_nSelType is a row index). Only a mouse click on a row
// chooses; a click below the rows returns to "no type chosen". OK ends the
// dialog only from "type chosen" with a name that is not empty.
//
// Without a filter the dialog lists nothing, so no type can ever be chosen
// and OK can never succeed: only Cancel closes it.
#pragma once

#include <string>

#include "mfc/afxcmn.h"
#include "mfc/afxtempl.h"
#include "mfc/afxwin.h"
#include "resources/resource.h"
#include "vesk/Framework.h"

class CAddContainerDialog : public CDialog {
public:
    // manager: counted to form the object name; may be null (counts as an
    // empty manager). pParent: the owner window; the library passes none.
    explicit CAddContainerDialog(VESK::ContainerManager* manager, CWnd* pParent = nullptr);
    CAddContainerDialog(const CAddContainerDialog&) = delete;
    CAddContainerDialog& operator=(const CAddContainerDialog&) = delete;
    ~CAddContainerDialog() override;

    enum { IDD = IDD_ADDCONTAINER_DIALOG };

    CEdit m_editName;
    CListCtrl m_listType;
    int m_nSelType;
    CArray<std::string, const std::string&> m_arrTypeKey;
    // Set by the caller before DoModal; not owned.
    const VESK::ContainerSupportFilter* m_pFilter;
    // Results, valid after IDOK: the chosen row's type key, the typed name
    // followed by the manager's container count, and the name as typed.
    std::string m_strType;
    std::string m_strObjectName;
    std::string m_strName;
    VESK::ContainerManager* m_pContainerManager;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Styles the list and fills it from the filter; FALSE for support type 0,
    // TRUE otherwise (a missing filter lists nothing).
    BOOL OnInitDialog() override;
    // Checks the choice, then the name; ends with IDOK only when both are set.
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnClickTypeList(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void listFilterObjects();
    void listRegisteredLayerTypes();
};

// The pieces the add-container and add-element dialogs share: both lists look
// and fill alike, and both refuse input alike.
namespace Geo2DTypeList {

typedef CArray<std::string, const std::string&> KeyArray;

// Blue text on a pale background, full-row selection, and the two columns
// "类型名称" and "类型描述", each 120 pixels wide.
void StyleList(CListCtrl& list);
// Appends one row and its key together, so that row i stays paired with key i.
void AppendRow(CListCtrl& list, KeyArray& keys, const std::string& name, const std::string& description,
               const std::string& key);
// The modal "提示!" box with OK and the exclamation icon, owned by the active window.
void ShowRefusal(LPCTSTR text);
// The typed name followed by count in decimal, with no separator.
std::string ComposeObjectName(const CString& typedName, int count);
// Fills the list by the filter's support type: nothing for 0 (the result is
// FALSE then, TRUE otherwise), listOwn for 1, listRegistered for 2, nothing
// for other types or without a filter.
template <class ListOwn, class ListRegistered>
BOOL FillList(const VESK::ContainerSupportFilter* filter, ListOwn listOwn, ListRegistered listRegistered) {
    if (filter == nullptr) return TRUE;
    switch (filter->getContainerSupportType()) {
        case 0:
            return FALSE;
        case 1:
            listOwn();
            break;
        case 2:
            listRegistered();
            break;
        default:
            break;
    }
    return TRUE;
}
// The row an NM_CLICK hit, or -1 when it hit none (below the rows, or past
// the last row). Sets the notification's result to 0.
int ClickedRow(NMHDR* header, LRESULT* result, INT_PTR rowCount);
// The checks of OK, type first: with no type chosen shows noTypeText, with an
// empty name box noNameText, and answers false; else fills typedName with the
// box's whole text, untrimmed, and answers true.
bool AcceptInput(int selType, const CEdit& nameBox, LPCTSTR noTypeText, LPCTSTR noNameText, CString& typedName);

}  // namespace Geo2DTypeList
