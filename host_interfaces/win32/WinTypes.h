// The basic Win32 types and values that the host's interfaces and the MFC
// subset are written in, with the sizes they have on the 64-bit platform.
#pragma once

#include <cstdint>

typedef int BOOL;
// Constants rather than macros, so that a module's own code may use the
// words freely (on Windows the platform's headers define them as macros all
// the same). Skipped where some other header has made them macros already.
#ifndef TRUE
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;

// Pointer-wide integers: message parameters carry addresses in them.
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef char CHAR;
typedef char TCHAR;
typedef const char* LPCSTR;
typedef const char* LPCTSTR;
typedef char* LPSTR;
typedef char* LPTSTR;

typedef DWORD COLORREF;

struct HWND__;
typedef HWND__* HWND;
struct HMENU__;
typedef HMENU__* HMENU;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
