// CAddElmDialog: the modal dialog (template 1002) in which the user picks the
// type of a new element and types its name. It works like the add-container
// dialog, with these differences: support type 1 lists nameless types too
// (a click on such a row proposes the element count as the name), support
// type 2 lists every factory of the "二维元素" family, and the count is taken
// from the element manager.
//
// The caller (a layer's add-element command) builds it on its stack, stores
// the element filter of its own factory in m_pFilter and its element manager
// in m_pElementManager, runs DoModal with the library's module state current,
// and after IDOK reads m_strName, m_strType and m_strObjectName.
//
// Invariant: list rows and m_arrTypeKey entries are paired one to one, in
// the order they were appended. States: no type chosen (m_nSelType == -1)
// and type chosen; only mouse clicks change them.
//
// Without a filter the dialog lists nothing and OK can never succeed. Without
// an element manager it behaves as with a manager that holds no elements:
// the nameless-row proposal is "0" and OK appends "0" to the typed name, so
// the user can still add the element.
#pragma once

#include <string>

#include "mfc/afxcmn.h"
#include "mfc/afxtempl.h"
#include "mfc/afxwin.h"
#include "resources/resource.h"
#include "vesk/Framework.h"

class CAddElmDialog : public CDialog {
public:
    // manager: counted for the object name and the nameless-row proposal; may
    // be null. pParent: the owner window; the library passes none.
    explicit CAddElmDialog(VESK::ElementManager* manager, CWnd* pParent = nullptr);
    CAddElmDialog(const CAddElmDialog&) = delete;
    CAddElmDialog& operator=(const CAddElmDialog&) = delete;
    ~CAddElmDialog() override;

    enum { IDD = IDD_ADDELEMENT_DIALOG };

    CListCtrl m_listType;
    CEdit m_editName;
    int m_nSelType;
    CArray<std::string, const std::string&> m_arrTypeKey;
    // Set by the caller before DoModal; not owned.
    const VESK::ContainerSupportFilter* m_pFilter;
    std::string m_strType;
    std::string m_strObjectName;
    std::string m_strName;
    // Set by the caller before DoModal; not owned; may be null.
    VESK::ElementManager* m_pElementManager;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Styles the list and fills it from the filter; FALSE for support type 0,
    // TRUE otherwise (a missing filter lists nothing).
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnClickTypeList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBnClickedOk();
    DECLARE_MESSAGE_MAP()

private:
    void listFilterObjects();
    void listRegisteredElementTypes();
    int elementCount() const;
};
