// The add-container dialog: lists the layer types a parent admits, takes the
// type from a clicked row and the name from the edit box, and composes the
// object name under which the caller creates the child.
#include "dialogs/AddContainerDialog.h"

#include "plugin/Geo2DConstants.h"

namespace {

// The family under which the host registers the 2D layer types.
const std::string kLayerFamily = "二维图层";

}  // namespace

// ---------------------------------------------------------------- shared pieces

namespace Geo2DTypeList {

void StyleList(CListCtrl& list) {
    list.SendMessage(LVM_SETBKCOLOR, 0, RGB(247, 247, 255));
    list.SendMessage(LVM_SETTEXTCOLOR, 0, RGB(0, 0, 255));
    list.SendMessage(LVM_SETTEXTBKCOLOR, 0, RGB(247, 247, 255));
    list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "类型名称", LVCFMT_LEFT, -1, -1);
    list.InsertColumn(1, "类型描述", LVCFMT_LEFT, -1, -1);
    list.SendMessage(LVM_SETCOLUMNWIDTH, 0, 120);
    list.SendMessage(LVM_SETCOLUMNWIDTH, 1, 120);
}

void AppendRow(CListCtrl& list, KeyArray& keys, const std::string& name, const std::string& description,
               const std::string& key) {
    const int item = static_cast<int>(list.SendMessage(LVM_GETITEMCOUNT, 0, 0));
    list.InsertItem(LVIF_TEXT, item, name.c_str(), 0, 0, 0, 0);
    // The count is read again: the row just inserted is the last one.
    list.SetItemText(static_cast<int>(list.SendMessage(LVM_GETITEMCOUNT, 0, 0)) - 1, 1, description.c_str());
    keys.Add(key);
}

void ShowRefusal(LPCTSTR text) {
    MessageBoxA(GetActiveWindow(), text, "提示!", MB_OK | MB_ICONEXCLAMATION);
}

std::string ComposeObjectName(const CString& typedName, int count) {
    CString number;
    number.Format("%d", count);
    return std::string(typedName.GetString()) + number.GetString();
}

int ClickedRow(NMHDR* header, LRESULT* result, INT_PTR rowCount) {
    const NMITEMACTIVATE* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    const int item = click != nullptr ? click->iItem : -1;
    if (result != nullptr) *result = 0;
    return item >= 0 && item < rowCount ? item : -1;
}

bool AcceptInput(int selType, const CEdit& nameBox, LPCTSTR noTypeText, LPCTSTR noNameText, CString& typedName) {
    if (selType < 0) {
        ShowRefusal(noTypeText);
        return false;
    }
    nameBox.GetWindowText(typedName);
    if (typedName.GetLength() == 0) {
        ShowRefusal(noNameText);
        return false;
    }
    return true;
}

}  // namespace Geo2DTypeList

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CAddContainerDialog, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_LIST_CONTAINER_TYPE, &CAddContainerDialog::OnClickTypeList)
END_MESSAGE_MAP()

CAddContainerDialog::CAddContainerDialog(VESK::ContainerManager* manager, CWnd* pParent)
    : CDialog(IDD_ADDCONTAINER_DIALOG, pParent),
      m_nSelType(-1),
      m_pFilter(nullptr),
      m_strType(""),
      m_strObjectName(""),
      m_strName(""),
      m_pContainerManager(manager) {}

CAddContainerDialog::~CAddContainerDialog() = default;

void CAddContainerDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_CONTAINER_NAME, m_editName);
    DDX_Control(pDX, IDC_LIST_CONTAINER_TYPE, m_listType);
}

BOOL CAddContainerDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    Geo2DTypeList::StyleList(m_listType);
    // A missing filter admits nothing: no rows, so OK can never succeed.
    return Geo2DTypeList::FillList(
        m_pFilter, [this] { listFilterObjects(); }, [this] { listRegisteredLayerTypes(); });
}

// The types the filter names itself, in key order; nameless ones are not offered.
void CAddContainerDialog::listFilterObjects() {
    ZAV::MapIterator<std::string, VESK::Object> objects = m_pFilter->getIterator();
    while (objects.hasMoreElements()) {
        const VESK::Object* object = objects.getNext();
        if (object == nullptr || object->getName().empty()) continue;
        Geo2DTypeList::AppendRow(m_listType, m_arrTypeKey, object->getName(), object->getDescription(),
                                 object->getGUID());
    }
}

// Every registered 2D layer type but the root's own and the excluded host
// type, in key order; a type whose descriptor has no name is not offered.
void CAddContainerDialog::listRegisteredLayerTypes() {
    VESK::ContainerCreator* creator = VESK::ContainerCreator::getSingletonPtr();
    if (creator == nullptr) return;
    const std::map<std::string, VESK::ContainerFactory*> factories = creator->getFactoryList(kLayerFamily);
    for (const auto& entry : factories) {
        VESK::ContainerFactory* factory = entry.second;
        if (factory == nullptr) continue;
        const std::string key = factory->getGuid();
        if (key == GUID_EXCLUDED_CONTAINER || key == GUID_LAYER_ROOT) continue;
        const VESK::ContainerFunction& function = factory->getContainerFunction();
        if (function.typeName.empty()) continue;
        Geo2DTypeList::AppendRow(m_listType, m_arrTypeKey, function.typeName, function.typeDescription, key);
    }
}

// A click below the rows clears the choice and the name box; a click on a
// row chooses it and leaves the name box as the user left it (every row
// listed here has a type name, so there is never a name to propose).
void CAddContainerDialog::OnClickTypeList(NMHDR* pNMHDR, LRESULT* pResult) {
    const int item = Geo2DTypeList::ClickedRow(pNMHDR, pResult, m_arrTypeKey.GetSize());
    if (item < 0) m_editName.SetWindowText("");
    m_nSelType = item;
}

// The type is checked before the name; the name is taken exactly as typed,
// blanks included.
void CAddContainerDialog::OnOK() {
    CString typedName;
    if (!Geo2DTypeList::AcceptInput(m_nSelType, m_editName, "请选择容器类型!", "请输入容器名称!", typedName)) return;
    const int count =
        m_pContainerManager != nullptr ? static_cast<int>(m_pContainerManager->getContainerList().size()) : 0;
    m_strType = m_arrTypeKey[m_nSelType];
    m_strObjectName = Geo2DTypeList::ComposeObjectName(typedName, count);
    m_strName = typedName.GetString();
    CDialog::OnOK();
}

void CAddContainerDialog::OnCancel() {
    CDialog::OnCancel();
}
