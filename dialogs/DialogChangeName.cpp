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
