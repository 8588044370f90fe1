// Conversions with the system's own tables (see WindowText.h for why the
// windows take UTF-16).
#include "WindowText.h"

#include <windows.h>

namespace geo2d::desktop {
namespace {

constexpr UINT kLibraryCodePage = 936;

// Converts in two passes, one to measure and one to fill. Passing the explicit size keeps embedded
// nulls and adds no terminator to the result. Empty text returns early because the system call
// treats a size of 0 as an error.
std::wstring Widen(UINT codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(UINT codePage, const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    // The two last arguments must be null for CP_UTF8, and for CP936 null selects the system's
    // default replacement character.
    const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace

// Lengths differ between the two sides: 中 is two bytes in CP936, three in UTF-8 and one UTF-16
// unit.
std::wstring FromLibraryText(const std::string& cp936) { return Widen(kLibraryCodePage, cp936); }
std::string ToLibraryText(const std::wstring& text) { return Narrow(kLibraryCodePage, text); }
std::wstring FromUtf8(const std::string& utf8) { return Widen(CP_UTF8, utf8); }
std::string ToUtf8(const std::wstring& text) { return Narrow(CP_UTF8, text); }

}  // namespace geo2d::desktop
