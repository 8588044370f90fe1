// The add-element dialog: lists the element types a layer admits, takes the
// type from a clicked row and the name from the edit box, and composes the
// object name under which the element manager creates the element.
#include "dialogs/AddElmDialog.h"

#include "dialogs/AddContainerDialog.h"

namespace {

// The family under which the host registers the 2D element types.
const std::string kElementFamily = "二维元素";

}  // namespace

BEGIN_MESSAGE_MAP(CAddElmDialog, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_LIST_ELEMENT_TYPE, &CAddElmDialog::OnClickTypeList)
    ON_BN_CLICKED(IDOK, &CAddElmDialog::OnBnClickedOk)
END_MESSAGE_MAP()

CAddElmDialog::CAddElmDialog(VESK::ElementManager* manager, CWnd* pParent)
    : CDialog(IDD_ADDELEMENT_DIALOG, pParent),
      m_nSelType(-1),
      m_pFilter(nullptr),
      m_strType(""),
      m_strObjectName(""),
      m_strName(""),
      m_pElementManager(manager) {}

CAddElmDialog::~CAddElmDialog() = default;

void CAddElmDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_ELEMENT_TYPE, m_listType);
    DDX_Control(pDX, IDC_EDIT_ELEMENT_NAME, m_editName);
}

BOOL CAddElmDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    Geo2DTypeList::StyleList(m_listType);
    // A missing filter admits nothing: no rows, so OK can never succeed.
    return Geo2DTypeList::FillList(
        m_pFilter, [this] { listFilterObjects(); }, [this] { listRegisteredElementTypes(); });
}

// Every type the filter names itself, in key order, nameless ones included:
// their rows have an empty first column and propose a name when clicked.
void CAddElmDialog::listFilterObjects() {
    ZAV::MapIterator<std::string, VESK::Object> objects = m_pFilter->getIterator();
    while (objects.hasMoreElements()) {
        const VESK::Object* object = objects.getNext();
        if (object == nullptr) continue;
        Geo2DTypeList::AppendRow(m_listType, m_arrTypeKey, object->getName(), object->getDescription(),
                                 object->getGUID());
    }
}

// Every registered 2D element type, in key order; no key is excluded, but a
// type whose descriptor has no name is not offered.
void CAddElmDialog::listRegisteredElementTypes() {
    VESK::ElementCreator* creator = VESK::ElementCreator::getSingletonPtr();
    if (creator == nullptr) return;
    const std::map<std::string, VESK::ElementFactory*> factories = creator->getFactoryList(kElementFamily);
    for (const auto& entry : factories) {
        VESK::ElementFactory* factory = entry.second;
        if (factory == nullptr) continue;
        const VESK::ContainerFunction& function = factory->getContainerFunction();
        if (function.typeName.empty()) continue;
        Geo2DTypeList::AppendRow(m_listType, m_arrTypeKey, function.typeName, function.typeDescription,
                                 factory->getGuid());
    }
}

// Without a manager there are no elements to count: 0, so that adding still
// works and the proposal reads as for an empty workspace.
int CAddElmDialog::elementCount() const {
    return m_pElementManager != nullptr ? m_pElementManager->getElementCount() : 0;
}

// A click below the rows clears the choice and the name box. A click on a
// nameless row first proposes the element count as the name; a row with a
// type name leaves the name box as the user left it.
void CAddElmDialog::OnClickTypeList(NMHDR* pNMHDR, LRESULT* pResult) {
    const int item = Geo2DTypeList::ClickedRow(pNMHDR, pResult, m_arrTypeKey.GetSize());
    if (item < 0) {
        m_editName.SetWindowText("");
    } else if (m_listType.GetItemText(item, 0).IsEmpty()) {
        CString proposal;
        proposal.Format("%d", elementCount());
        m_editName.SetWindowText(proposal);
    }
    m_nSelType = item;
}

void CAddElmDialog::OnBnClickedOk() {
    OnOK();
}

// As in the add-container dialog: the type first, then the name, untrimmed;
// the count is that of the manager's map of all its elements.
void CAddElmDialog::OnOK() {
    CString typedName;
    if (!Geo2DTypeList::AcceptInput(m_nSelType, m_editName, "请选择元素类型!", "请输入元素名称!", typedName)) return;
    const int count =
        m_pElementManager != nullptr ? static_cast<int>(m_pElementManager->getElementMap().size()) : 0;
    m_strType = m_arrTypeKey[m_nSelType];
    m_strObjectName = Geo2DTypeList::ComposeObjectName(typedName, count);
    m_strName = typedName.GetString();
    CDialog::OnOK();
}

void CAddElmDialog::OnCancel() {
    CDialog::OnCancel();
}
