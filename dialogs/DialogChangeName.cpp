// The rename dialog: one text exchanged with one edit box.
#include "dialogs/DialogChangeName.h"

IMPLEMENT_DYNAMIC(CDialogChangeName, CDialog)

CDialogChangeName::CDialogChangeName(CWnd* pParent) : CDialog(IDD, pParent), m_strNewName("") {}

CDialogChangeName::~CDialogChangeName() = default;

void CDialogChangeName::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_EDIT_NEW_NAME, m_strNewName);
}

BEGIN_MESSAGE_MAP(CDialogChangeName, CDialog)
END_MESSAGE_MAP()

// The alias read is not tested: a failed read leaves the box empty. The
// write is not tested either.
void RenameNodeAlias(CPxNode& node) {
    CString alias;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialogChangeName dialog(nullptr);
    node.GetAliasName(alias);
    dialog.m_strNewName = alias;
    if (dialog.DoModal() == IDOK && !dialog.m_strNewName.IsEmpty()) alias = dialog.m_strNewName;
    node.SetAliasName(alias);
}
