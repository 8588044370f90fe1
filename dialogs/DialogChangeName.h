// CDialogChangeName: the modal dialog (template 8000) that asks for a new
// name. The caller preloads m_strNewName, runs DoModal and reads it back:
// after IDOK it holds the edit box's whole text as the user left it (possibly
// empty, untrimmed); after IDCANCEL what the caller put in. The dialog has no
// handlers and no checks of its own.
//
// The template lives in the library's resources, so callers make the
// library's module state current for the dialog's whole life
// (AFX_MANAGE_STATE(AfxGetStaticModuleState())). User-interface thread only.
#pragma once

#include "mfc/afxwin.h"
#include "pxnode/PxNode.h"
#include "resources/resource.h"

class CDialogChangeName : public CDialog {
    DECLARE_DYNAMIC(CDialogChangeName)

public:
    explicit CDialogChangeName(CWnd* pParent = nullptr);
    CDialogChangeName(const CDialogChangeName&) = delete;
    CDialogChangeName& operator=(const CDialogChangeName&) = delete;
    ~CDialogChangeName() override;

    enum { IDD = IDD_CHANGENAME_DIALOG };

    // The name shown in and read back from edit box 8000; "" after construction.
    CString m_strNewName;

protected:
    // Exchanges m_strNewName with edit box 8000: no length limit, no validation.
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};

// The rename command of layers and elements: shows the node's alias in the
// rename dialog and writes the alias back in every case, the new name only
// after OK with a box that is not empty (Cancel, or an emptied box, writes
// the old alias back). Changes nothing but the node's alias; the object's
// display name stays. Makes the library's module state current for the
// dialog's life. User-interface thread only.
void RenameNodeAlias(CPxNode& node);
