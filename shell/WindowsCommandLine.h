// What every Windows program of the shell's family needs to start another
// with a command line: a UTF-8 text as UTF-16, and one argument quoted so
// that the C runtime splits it back as it was. Windows only; header-only,
// so that the shell, the validator and the test runners share it without a
// library between them. No state; callable on any thread.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <string>

namespace geo2d::shell {

inline std::wstring WideOf(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

// Backslashes are doubled only before a quote or the closing quote.
inline std::wstring QuotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace geo2d::shell
#endif
