// The base element of the 2D layer tree: its menu and commands, its
// visibility kept in step on its store node, its rename through the node's
// alias, and its deletion (store node first, then out of its layer).
#include "elements/Geo2DBaseElement.h"

#include "dialogs/DialogChangeName.h"
#include "mfc/afxwin.h"
#include "nodestore/NodeUrl.h"
#include "plugin/Geo2DConstants.h"
#include "plugin/Geo2DMenuItems.h"

namespace VESK {

namespace {

// The element's menu, in the order the user sees it.
const Geo2DMenuItem ELEMENT_MENU[] = {
    {FUNCTION_ITEM_COMMAND, &FUNC_ELM_OPEN}, {FUNCTION_ITEM_COMMAND, &FUNC_ELM_CLOSE},
    {FUNCTION_ITEM_COMMAND, &FUNC_RELT_DATA}, {FUNCTION_ITEM_COMMAND, &FUNC_DEL_RELT},
    {FUNCTION_ITEM_COMMAND, &FUNC_RENAME}, {FUNCTION_ITEM_SEPARATOR, &FUNC_SEPARATOR1},
    {FUNCTION_ITEM_COMMAND, &FUNC_DEL_NODE},
};

}  // namespace

CGeo2DBaseElement::CGeo2DBaseElement(const std::string& name, const std::string& guid)
    : Element(name, guid), ORVANE_VESK_KERNEL::CMessageListenerBase(), m_node() {
    setClassName(GUID_BASE_ELEMENT);
    setClassName(guid);
}

CGeo2DBaseElement::CGeo2DBaseElement(const CGeo2DBaseElement& other)
    : Element(other), ORVANE_VESK_KERNEL::CMessageListenerBase(other), m_node(other.m_node) {}

CGeo2DBaseElement& CGeo2DBaseElement::operator=(const CGeo2DBaseElement& other) {
    if (this == &other) return *this;
    Element::operator=(other);
    ORVANE_VESK_KERNEL::CMessageListenerBase::operator=(other);
    m_node = other.m_node;
    return *this;
}

// Destroys the handle only: the node stays in the store and the element is
// not detached by this class.
CGeo2DBaseElement::~CGeo2DBaseElement() = default;

// The store is written first; a node without an "rpk" URL is left as it is
// and the host state changes all the same.
void CGeo2DBaseElement::setVisible(bool visible) {
    WriteNodeState(m_node, visible);
    Element::setVisible(visible);
}

// Hooks for derived types: the base has no data to relate and nothing to draw.
void CGeo2DBaseElement::DoCommand(unsigned int, unsigned int, long) {}
long CGeo2DBaseElement::ReltElement(char*) { return 1; }
long CGeo2DBaseElement::ReltElement() { return 1; }
long CGeo2DBaseElement::BeforeDelRelt() { return 1; }
long CGeo2DBaseElement::DelRelt() { return 1; }
long CGeo2DBaseElement::DispElement(IDisplay*) { return 1; }

CPxNode* CGeo2DBaseElement::getCPxNode() {
    return &m_node;
}

bool CGeo2DBaseElement::setCPxNode(CPxNode& node) {
    m_node = node;
    return true;
}

bool CGeo2DBaseElement::load(CPxNode&) { return true; }
bool CGeo2DBaseElement::save(CPxNode&) { return true; }

// Only an explicit Yes deletes: a box that could not be shown answers
// neither Yes nor No and changes nothing.
long CGeo2DBaseElement::DelteElement(int confirm) {
    if (confirm != 0 &&
        MessageBoxA(GetActiveWindow(), "确实要删除吗？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return 0;
    }
    Container* parent = getParentContainer();
    if (parent == nullptr) return 0;

    CString path;
    m_node.GetPxPath(path);
    // An unbound element has no node of its own: its empty path would
    // name the store's top node, so the store is left alone.
    if (path.GetLength() > 0) RemoveWorkspaceNodes(&m_node, path, ByPath);
    // The host may destroy this element inside the call: nothing of it
    // is touched afterwards.
    parent->detachObject(this, true);
    return 1;
}

// The group is emptied first, so the menu holds the seven items however
// often the host asks for it.
void CGeo2DBaseElement::registerFunctions() {
    FunctionItemGroup* group = getRootItem();
    group->removeAllItems();
    AppendMenuItems(*group, ELEMENT_MENU);
}

// Exact, case-sensitive match in a fixed order; the separator's caption and
// every other text do nothing. Every operation goes through the table of
// virtual operations, and after "删除节点" nothing of the element is touched:
// it may be gone.
void CGeo2DBaseElement::onExecute(const std::string& command, unsigned int, long) {
    if (command == FUNC_ELM_OPEN) {
        setVisible(true);
    } else if (command == FUNC_ELM_CLOSE) {
        setVisible(false);
    } else if (command == FUNC_RELT_DATA) {
        ReltElement();
    } else if (command == FUNC_DEL_RELT) {
        DelRelt();
    } else if (command == FUNC_DEL_NODE) {
        DelteElement(1);
    } else if (command == FUNC_RENAME) {
        RenameNodeAlias(m_node);
    }
}

long CGeo2DBaseElement::OnNotifyMessage(long, UINT_PTR, LONG_PTR) { return 1; }

}  // namespace VESK
