// The window manager's part of the Win32 subset: message and notification
// numbers, window, dialog and control styles, the answers of message boxes,
// and the ANSI functions by which a module talks to windows and shows a
// message box.
#pragma once

#include <cstdint>

#include "win32/WinTypes.h"

// Functions and classes of the platform's shared library.
#if defined(_WIN32)
#if defined(GEO2D_PLATFORM_MFC_BUILDING)
#define WINUSERAPI __declspec(dllexport)
#else
#define WINUSERAPI __declspec(dllimport)
#endif
#else
#define WINUSERAPI __attribute__((visibility("default")))
#endif

typedef std::intptr_t INT_PTR;
typedef WORD LANGID;

#define MAKEWORD(a, b) ((WORD)(((BYTE)((a) & 0xff)) | ((WORD)((BYTE)((b) & 0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)((a) & 0xffff)) | ((DWORD)((WORD)((b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

#define RGB(r, g, b) \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;

// The header of every WM_NOTIFY; the control's own structure follows it.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// Languages of resources.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02

// Dialog box command ids.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDC_STATIC (-1)

// Message box flags: the buttons (low four bits), then the icon.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L

// Window messages.
#define WM_NULL 0x0000
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_NOTIFY 0x004E
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_USER 0x0400

#define SC_CLOSE 0xF060

// Dialog manager messages.
#define DM_GETDEFID (WM_USER + 0)
#define DC_HASDEFID 0x534B

// Button messages and notifications.
#define BM_CLICK 0x00F5
#define BN_CLICKED 0

// Edit box messages and notifications.
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EN_CHANGE 0x0300

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_UP 0x26
#define VK_DOWN 0x28

// Mouse key state in WM_LBUTTONDOWN.
#define MK_LBUTTON 0x0001

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_CLIENTEDGE 0x00000200L

// Dialog styles.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_FIXEDSYS 0x0008L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Button styles.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_GROUPBOX 0x00000007L
#define BS_TYPEMASK 0x0000000FL

// Edit styles.
#define ES_LEFT 0x0000L
#define ES_MULTILINE 0x0004L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L

// Static styles.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L

// The window manager's functions, ANSI forms. Called on the user-interface
// thread only. On Windows they are user32's own (imported by their C names,
// with the same parameter layouts); elsewhere our platform implements them
// on its in-memory windows.
#if defined(_WIN32)
#define GEO2D_USER32API extern "C" __declspec(dllimport)
#define GEO2D_USER32CALL __stdcall
#else
#define GEO2D_USER32API WINUSERAPI
#define GEO2D_USER32CALL
#endif

// Shows a modal message box owned by hWnd (may be null) and answers the
// button pressed (IDOK, IDCANCEL, IDYES, IDNO...). Texts are copied; null
// texts read as "". The answer comes through the platform's modal seam.
GEO2D_USER32API int GEO2D_USER32CALL MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// The window that has the user's attention: in memory the innermost running
// modal dialog, or null when none runs.
GEO2D_USER32API HWND GEO2D_USER32CALL GetActiveWindow();
// Delivers a message to a window and answers what its procedure returned;
// 0 for a null or destroyed window.
GEO2D_USER32API LRESULT GEO2D_USER32CALL SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
#if defined(_WIN32)
inline LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hWnd, Msg, wParam, lParam);
}
#else
WINUSERAPI LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
#endif
GEO2D_USER32API BOOL GEO2D_USER32CALL IsWindow(HWND hWnd);
GEO2D_USER32API HWND GEO2D_USER32CALL GetDlgItem(HWND hDlg, int nIDDlgItem);
GEO2D_USER32API int GEO2D_USER32CALL GetDlgCtrlID(HWND hWnd);
GEO2D_USER32API HWND GEO2D_USER32CALL GetParent(HWND hWnd);
// The client area in pixels, origin at its top left; FALSE for no window.
GEO2D_USER32API BOOL GEO2D_USER32CALL GetClientRect(HWND hWnd, LPRECT lpRect);
// Window texts: the count excludes the terminating NUL; GetWindowTextA
// copies at most nMaxCount - 1 bytes and answers the number copied.
GEO2D_USER32API BOOL GEO2D_USER32CALL SetWindowTextA(HWND hWnd, LPCSTR lpString);
GEO2D_USER32API int GEO2D_USER32CALL GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
GEO2D_USER32API int GEO2D_USER32CALL GetWindowTextLengthA(HWND hWnd);
