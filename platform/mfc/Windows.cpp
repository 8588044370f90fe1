// CWnd and CEdit, the maps from window handles to CWnd objects, and dialog
// data exchange.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/mfc/Internal.h"
#include "platform/mfc/WindowBackend.h"

namespace geo2d::mfc {
namespace {

// Never destroyed: CWnd destructors may run after the platform's statics.
std::unordered_map<HWND, CWnd*>& Permanent() {
    static auto* map = new std::unordered_map<HWND, CWnd*>();
    return *map;
}

// Owns the CWnd objects made for handles that have no permanent one. An entry lives until
// ForgetWindow erases it.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() {
    static auto* map = new std::unordered_map<HWND, std::unique_ptr<CWnd>>();
    return *map;
}

}  // namespace

CWnd* PermanentWindow(HWND window) {
    auto it = Permanent().find(window);
    return it == Permanent().end() ? nullptr : it->second;
}

void AttachPermanent(HWND window, CWnd* wnd) { Permanent()[window] = wnd; }

void DetachPermanent(HWND window) { Permanent().erase(window); }

// The subscript inserts an empty slot for a handle seen for the first time, which is then filled,
// so repeated calls for one handle return the same object. The map keeps ownership: callers must
// not delete the result or use it after ForgetWindow.
CWnd* TemporaryWindow(HWND window) {
    std::unique_ptr<CWnd>& slot = Temporary()[window];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = window;
    }
    return slot.get();
}

// The permanent CWnd belongs to someone else, so it only loses its handle, while a temporary one
// is destroyed together with its map entry. A handle known to neither map is ignored.
void ForgetWindow(HWND window) {
    if (CWnd* wnd = PermanentWindow(window)) wnd->m_hWnd = nullptr;
    DetachPermanent(window);
    auto it = Temporary().find(window);
    if (it != Temporary().end()) {
        it->second->m_hWnd = nullptr;
        Temporary().erase(it);
    }
}

}  // namespace geo2d::mfc

using geo2d::mfc::CurrentWindowBackend;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr) {}

CWnd::~CWnd() {
    // A temporary CWnd carries a handle too but is not in the permanent map. Comparing with this
    // keeps its destruction from removing the entry of another object.
    if (m_hWnd && geo2d::mfc::PermanentWindow(m_hWnd) == this) geo2d::mfc::DetachPermanent(m_hWnd);
}

void CWnd::GetWindowText(CString& rString) const {
    int length = GetWindowTextLength();
    // One byte more than the length leaves room for the terminating zero. The string is built from
    // the count really copied, as the reported length may exceed the text.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(m_hWnd, &buffer[0], length + 1);
    rString = CString(buffer.data(), copied);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetWindowTextA(::GetDlgItem(m_hWnd, nID), lpszString); }

// A missing control leaves rString empty and gives 0, the same answer as for a control without
// text.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    CWnd* item = GetDlgItem(nID);
    if (item) item->GetWindowText(rString);
    return rString.GetLength();
}

// TRUE reads the controls into the members, FALSE writes the members out. The DDX routines return
// at once when m_bFailed is set, so the first failure stops the exchanges after it.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

// Keeps the pairing one to one: a null handle, a CWnd that already has a window and a window that
// already has a permanent CWnd are all refused, with nothing changed.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd || geo2d::mfc::PermanentWindow(hWndNew)) return FALSE;
    geo2d::mfc::AttachPermanent(hWndNew, this);
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND window = m_hWnd;
    if (window && geo2d::mfc::PermanentWindow(window) == this) geo2d::mfc::DetachPermanent(window);
    m_hWnd = nullptr;
    return window;
}

// A control that does not exist gives a null handle, which Attach refuses. Attaching precedes
// Subclass so that the map already knows the CWnd when messages start to be routed to it.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND control = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    if (!Attach(control)) return FALSE;
    CurrentWindowBackend().Subclass(control);
    return TRUE;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return geo2d::mfc::PermanentWindow(hWnd); }

// The permanent object has priority; a temporary one is made only when there is none.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* wnd = geo2d::mfc::PermanentWindow(hWnd)) return wnd;
    return geo2d::mfc::TemporaryWindow(hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) return OnCommand(wParam, lParam);
    if (message == WM_NOTIFY) return OnNotify(wParam, lParam, pResult);
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    if (!entry) return FALSE;
    entry->pfn(this, wParam, lParam, pResult);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam)); }

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header) return FALSE;
    // The entry must match both the notification code and the id of the sending control. Without
    // one the message goes on to DefWindowProc.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (!entry) return FALSE;
    *pResult = 0;
    entry->pfn(this, wParam, lParam, pResult);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle is null once ForgetWindow has run, for example when a handler destroyed its own
    // window.
    if (!m_hWnd) return 0;
    return CurrentWindowBackend().WindowProcedure(m_hWnd, message, wParam, lParam);
}

void CWnd::DoDataExchange(CDataExchange*) {}

IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::CEdit() = default;

CEdit::~CEdit() = default;

void CEdit::SetSel(int nStartChar, int nEndChar) {
    // The cast through LONG_PTR keeps the sign, so a start of -1 arrives with all bits set.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<LONG_PTR>(nStartChar)), nEndChar);
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText) {
    SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(lpszNewText));
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(0), m_bFailed(FALSE) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!control) {
        Fail();
        return nullptr;
    }
    // Recorded on success only, so after a failure it still names the last control that was found.
    m_idLastControl = nIDC;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }

void CDataExchange::Fail() { m_bFailed = TRUE; }

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // A control that is already attached is skipped, which lets UpdateData run repeatedly over the
    // same DoDataExchange.
    if (!pDX || pDX->m_bFailed || rControl.m_hWnd) return;
    if (!pDX->PrepareCtrl(nIDC)) return;
    if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (!pDX || pDX->m_bFailed) return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate) {
        int length = ::GetWindowTextLengthA(control);
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        int copied = ::GetWindowTextA(control, &buffer[0], length + 1);
        value = CString(buffer.data(), copied);
    } else {
        ::SetWindowTextA(control, value);
    }
}
