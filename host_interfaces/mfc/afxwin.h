// The application framework's core as modules use it: objects with run-time
// class records, command targets with message maps, windows, modal dialogs
// with data exchange, edit boxes, the application object and the module
// state. The classes live in the platform's shared library, so there is one
// of each framework singleton per process; the per-module pieces (the
// module's own state and AfxGetStaticModuleState) are linked into each
// module and stay inside it.
#pragma once

#include <cstddef>

#include "mfc/afxstr.h"
#include "win32/CommCtrl.h"
#include "win32/WinTypes.h"
#include "win32/WinUser.h"

#define AFXAPI
#define PASCAL
#define afx_msg
#define AFX_CDECL

// Classes and functions of the platform's shared library.
#define AFX_PLATFORM_API WINUSERAPI
// Functions every module carries its own copy of (never bound across modules).
#if defined(_WIN32)
#define AFX_MODULE_LOCAL
#else
#define AFX_MODULE_LOCAL __attribute__((visibility("hidden")))
#endif

class CObject;
class CCmdTarget;
class CWnd;
class CDialog;
class CWinApp;
class CDataExchange;
class CDialogModalLoop;  // the platform's modal loop

// ---------------------------------------------------------------------------
// Run-time class records.

struct AFX_PLATFORM_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
    CRuntimeClass* (*m_pfnGetBaseClass)();
    const CRuntimeClass* m_pBaseClass;  // the same class as m_pfnGetBaseClass answers
    const CRuntimeClass* m_pNextClass;

    // True when this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                   \
protected:                                            \
    static CRuntimeClass* PASCAL _GetBaseClass();     \
                                                      \
public:                                               \
    static const CRuntimeClass class##class_name;     \
    static CRuntimeClass* PASCAL GetThisClass();      \
    CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                      \
    CRuntimeClass* PASCAL class_name::_GetBaseClass() {                                     \
        return RUNTIME_CLASS(base_class_name);                                              \
    }                                                                                       \
    const CRuntimeClass class_name::class##class_name = {                                   \
        #class_name, sizeof(class class_name), 0xFFFF, nullptr, &class_name::_GetBaseClass, \
        &base_class_name::class##base_class_name, nullptr};                                 \
    CRuntimeClass* PASCAL class_name::GetThisClass() {                                      \
        return const_cast<CRuntimeClass*>(&class_name::class##class_name);                  \
    }                                                                                       \
    CRuntimeClass* class_name::GetRuntimeClass() const { return GetThisClass(); }

// The root of the framework's classes. Objects are not copyable.
class AFX_PLATFORM_API CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;
    static CRuntimeClass* PASCAL GetThisClass();

protected:
    CObject() = default;
};

// ---------------------------------------------------------------------------
// Message maps.
//
// A class's map is a static table of entries searched from the most derived
// class towards CCmdTarget; the first entry that matches handles the message,
// so a derived class's entry takes precedence over its bases' (an
// ON_BN_CLICKED(IDOK, ...) over CDialog's own IDOK entry that calls OnOK).
// Each entry carries a small typed thunk that calls the member function, so
// a handler with the wrong signature does not compile.

// Calls the handler of one entry: target is the object whose map holds it.
typedef void (*AFX_PMSG)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,      // void (void): commands and control notifications
    AfxSig_vNMHDRpl,  // void (NMHDR*, LRESULT*): WM_NOTIFY
    AfxSig_lwl,     // LRESULT (WPARAM, LPARAM): any other message
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // WM_COMMAND, WM_NOTIFY or the message handled
    UINT nCode;      // control notification or WM_NOTIFY code
    UINT nID;        // control id, first of the range
    UINT nLastID;    // last of the range
    UINT_PTR nSig;   // AfxSig: the handler's signature
    AFX_PMSG pfn;    // null in the end marker
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CCmdTarget's
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace AfxMsgThunk {
template <class Member> struct ClassOf;
template <class C, class R, class... A> struct ClassOf<R (C::*)(A...)> { typedef C type; };

template <auto F> void Command(CCmdTarget* target, WPARAM, LPARAM, LRESULT*) {
    typedef typename ClassOf<decltype(F)>::type C;
    (static_cast<C*>(target)->*F)();
}
template <auto F> void Notify(CCmdTarget* target, WPARAM, LPARAM lParam, LRESULT* pResult) {
    typedef typename ClassOf<decltype(F)>::type C;
    (static_cast<C*>(target)->*F)(reinterpret_cast<NMHDR*>(lParam), pResult);
}
template <auto F> void Message(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    typedef typename ClassOf<decltype(F)>::type C;
    *pResult = (static_cast<C*>(target)->*F)(wParam, lParam);
}
}  // namespace AfxMsgThunk

#define DECLARE_MESSAGE_MAP()                          \
public:                                                \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                 \
        using ThisClass [[maybe_unused]] = theClass;                          \
        using TheBaseClass = baseClass;                                       \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                      \
    {0, 0, 0, 0, AfxSig_end, nullptr}};                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                        \
    }

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AfxSig_vv, &AfxMsgThunk::Command<memberFxn>},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                  \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vv,        \
     &AfxMsgThunk::Command<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                   \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vNMHDRpl,   \
     &AfxMsgThunk::Notify<memberFxn>},
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl, &AfxMsgThunk::Message<memberFxn>},

// ---------------------------------------------------------------------------
// Command targets.

class AFX_PLATFORM_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Routes a command (nCode BN_CLICKED/0 and the other control
    // notifications) through the message maps; TRUE when a handler ran.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry of this object's maps matching the message, code and
    // id, most derived class first; null when none does.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

// ---------------------------------------------------------------------------
// Windows.

class AFX_PLATFORM_API CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    // Detaches from the window (destroying a window is its owner's job).
    ~CWnd() override;

    HWND m_hWnd;

    HWND GetSafeHwnd() const { return m_hWnd; }

    // Texts of the attached window; an unattached CWnd reads "" and ignores
    // what it is given.
    void GetWindowText(CString& rString) const;
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;
    void SetWindowText(LPCTSTR lpszString);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The control with this id among the dialog's children: its permanent
    // CWnd when DDX_Control attached one, else a temporary one that the
    // platform owns and frees when the dialog's window goes; null when the
    // dialog has no such control.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;

    // Moves the data between the dialog's controls and the members:
    // TRUE reads the controls, FALSE fills them. FALSE when an exchange failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Permanent association of this object with a window.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    // The permanent object, or a temporary one the platform owns; null for null.
    static CWnd* PASCAL FromHandle(HWND hWnd);

    // Every message delivered to a window with a CWnd goes through here:
    // OnWndMsg, then DefWindowProc when no handler took it.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();

protected:
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void DoDataExchange(CDataExchange* pDX);
};

class AFX_PLATFORM_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    ~CEdit() override;

    // Selection by byte positions; (0, -1) selects everything.
    void SetSel(int nStartChar, int nEndChar);
    void ReplaceSel(LPCTSTR lpszNewText);
};

// ---------------------------------------------------------------------------
// Dialog data exchange.

class AFX_PLATFORM_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
    CDataExchange(const CDataExchange&) = delete;
    CDataExchange& operator=(const CDataExchange&) = delete;

    BOOL m_bSaveAndValidate;  // TRUE: controls to members
    CWnd* m_pDlgWnd;
    int m_idLastControl;
    // Set by Fail: the exchange stops, and UpdateData answers FALSE. The
    // framework reports a failed exchange through its result, never by
    // throwing through the module's DoDataExchange.
    BOOL m_bFailed;

    // The control's window; null (and the exchange failed) when the dialog
    // has none with this id.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    void Fail();
};

// Attaches rControl to the dialog's control nIDC the first time it runs.
AFX_PLATFORM_API void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Copies the control's whole text into value (saving) or value into it.
AFX_PLATFORM_API void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

// ---------------------------------------------------------------------------
// Modal dialogs.

// A modal dialog built from a dialog template of the resources of the
// module state current when DoModal runs. The controls exist from the
// template while DoModal runs and are gone after; members attached with
// DDX_Control are detached again when the window goes.
class AFX_PLATFORM_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Builds the dialog, runs OnInitDialog and the modal loop, and answers
    // the code given to EndDialog (IDOK, IDCANCEL...). -1 when the current
    // module state's resources hold no template with this id: nothing is
    // shown then and OnInitDialog does not run. Re-entrant: a dialog opened
    // from a handler runs its own loop inside.
    virtual INT_PTR DoModal();
    // Default: UpdateData(FALSE), TRUE.
    virtual BOOL OnInitDialog();
    // Ends the modal loop with nResult once the current handler returns.
    void EndDialog(int nResult);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

protected:
    // Default: UpdateData(TRUE); when it succeeds EndDialog(IDOK).
    virtual void OnOK();
    // Default: EndDialog(IDCANCEL).
    virtual void OnCancel();

    int m_nModalResult;

    DECLARE_MESSAGE_MAP()

private:
    friend class CDialogModalLoop;
    BOOL m_bEnded;
};

// ---------------------------------------------------------------------------
// Module state and the application object.

// The framework's state of one module: its application object and the
// handle under which its resources were registered. Each module has its
// own (AfxGetStaticModuleState); the platform keeps which one is current.
struct AFX_PLATFORM_API AFX_MODULE_STATE {
    explicit AFX_MODULE_STATE(BOOL bDLL);
    AFX_MODULE_STATE(const AFX_MODULE_STATE&) = delete;
    AFX_MODULE_STATE& operator=(const AFX_MODULE_STATE&) = delete;
    ~AFX_MODULE_STATE();

    CWinApp* m_pCurrentWinApp;
    LPCTSTR m_lpszCurrentAppName;
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;  // where dialog templates are looked up
    BOOL m_bDLL;
    BOOL m_bStartupDone;  // the module's library start-up has run
    BOOL m_bInitialized;  // InitInstance has been called
};

// The state of the module this call is linked into. Never null.
AFX_MODULE_LOCAL AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();
// The state current now: the last one made current by AFX_MANAGE_STATE,
// else the process's own, which holds no resources.
AFX_PLATFORM_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
// Makes pNewState current and answers the previous one.
AFX_PLATFORM_API AFX_MODULE_STATE* AFXAPI AfxSetModuleState(AFX_MODULE_STATE* pNewState);
AFX_PLATFORM_API HINSTANCE AFXAPI AfxGetResourceHandle();
AFX_PLATFORM_API HINSTANCE AFXAPI AfxGetInstanceHandle();
AFX_PLATFORM_API CWinApp* AFXAPI AfxGetApp();
AFX_PLATFORM_API LPCTSTR AFXAPI AfxGetAppName();

// Keeps pModuleState current for the guard's scope and restores the
// previous state on every exit path.
class AFX_PLATFORM_API AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pModuleState);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

protected:
    AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

namespace geo2d::mfc {
// Enrols the application object with the module it is linked into (the
// per-module piece), whose library start-up hands it to the module state.
AFX_MODULE_LOCAL void EnrolApplication(CWinApp* app);
}  // namespace geo2d::mfc

// The module's application object. Its constructor enrols it with the
// module it is linked into; the framework's library start-up then gives it
// the module's state and calls InitInstance once, after the module's static
// objects exist, in the module's own state, and ExitInstance before they
// are destroyed.
class AFX_PLATFORM_API CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    AFX_MODULE_LOCAL explicit CWinApp(LPCTSTR lpszAppName = nullptr) : CWinApp(lpszAppName, nullptr) {
        geo2d::mfc::EnrolApplication(this);
    }
    ~CWinApp() override;

    // Base: TRUE.
    virtual BOOL InitInstance();
    // Base: 0.
    virtual int ExitInstance();

    LPCTSTR m_pszAppName;  // null when constructed without a name
    AFX_MODULE_STATE* m_pModuleState;  // null until the module's start-up
    CWinApp** m_ppEnrolment;  // where the module holds it until its start-up; cleared on destruction

protected:
    CWinApp(LPCTSTR lpszAppName, AFX_MODULE_STATE* pModuleState);

    DECLARE_MESSAGE_MAP()
};
