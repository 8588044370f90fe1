// CString: the framework's byte string. Texts are code page 936 bytes; the
// class never interprets them, so double-byte characters pass through whole.
// Embedded NUL bytes are kept (GetLength counts them); the conversion to
// const char* stops at the first one, as on the platform.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "win32/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const char* text) : m_str(text ? text : "") {}
    CString(const char* text, int length) : m_str(text ? std::string(text, length < 0 ? 0 : length) : std::string()) {}
    CString(const std::string& text) : m_str(text) {}
    CString(char ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}

    CString& operator=(const char* text) { m_str = text ? text : ""; return *this; }
    CString& operator+=(const CString& other) { m_str += other.m_str; return *this; }
    CString& operator+=(const char* text) { if (text) m_str += text; return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }

    operator LPCTSTR() const { return m_str.c_str(); }
    LPCTSTR GetString() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty() ? TRUE : FALSE; }
    void Empty() { m_str.clear(); }
    char GetAt(int index) const { return m_str.at(static_cast<size_t>(index)); }
    int Compare(LPCTSTR text) const { return m_str.compare(text ? text : ""); }

    // Byte positions; -1 when absent (also on an empty string).
    int Find(char ch, int start = 0) const {
        if (start < 0) start = 0;
        size_t at = m_str.find(ch, static_cast<size_t>(start));
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    int Find(LPCTSTR sub, int start = 0) const {
        if (start < 0) start = 0;
        size_t at = m_str.find(sub ? sub : "", static_cast<size_t>(start));
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    // Counts below 0 give the empty string; counts at or past the length the whole.
    CString Left(int count) const { return CString(m_str.substr(0, Clamp(count))); }
    CString Right(int count) const { return CString(m_str.substr(m_str.size() - Clamp(count))); }
    CString Mid(int first) const { return Right(GetLength() - (first < 0 ? 0 : first)); }
    CString Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (first > GetLength()) first = GetLength();
        return CString(m_str.substr(static_cast<size_t>(first), Clamp(count)));
    }

    // printf's conversions. The compiler checks the arguments against the
    // format: a CString passed for "%s" where its LPCTSTR is meant would
    // otherwise print garbage here, though it works on the platform.
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    void Format(LPCTSTR format, ...) {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    // A null format gives the empty string.
    void FormatV(LPCTSTR format, va_list args) {
        if (format == nullptr) { m_str.clear(); return; }
        va_list copy;
        va_copy(copy, args);
        int needed = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (needed < 0) { m_str.clear(); return; }
        std::string out(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(&out[0], out.size(), format, args);
        out.resize(static_cast<size_t>(needed));
        m_str.swap(out);
    }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
    friend bool operator==(const CString& a, LPCTSTR b) { return a.m_str == (b ? b : ""); }
    friend bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
    friend bool operator==(LPCTSTR a, const CString& b) { return b == a; }
    friend bool operator!=(LPCTSTR a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
    friend CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, LPCTSTR b) { CString r(a); r += b; return r; }
    friend CString operator+(LPCTSTR a, const CString& b) { CString r(a); r += b; return r; }

private:
    size_t Clamp(int count) const {
        if (count < 0) return 0;
        return static_cast<size_t>(count) > m_str.size() ? m_str.size() : static_cast<size_t>(count);
    }

    std::string m_str;
};
