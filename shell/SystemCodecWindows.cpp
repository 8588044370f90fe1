// The shell's conversions through the system's code page tables (Windows);
// see SystemCodec.h. Both directions are strict: MB_ERR_INVALID_CHARS
// refuses bytes that are no character, and WC_NO_BEST_FIT_CHARS with the
// default-character check refuses a character that CP936 would only
// approximate, so that the same texts are refused as on Linux.
#include "SystemCodec.h"

#include <windows.h>

namespace geo2d::shell::codec {
namespace {

const UINT kCp936 = 936;

bool WideOf(UINT codePage, const char* text, size_t size, std::wstring* wide) {
    if (size == 0) return true;
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), nullptr, 0);
    if (length <= 0) return false;
    wide->resize(static_cast<size_t>(length));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, static_cast<int>(size), &(*wide)[0], length) ==
           length;
}

void AppendUtf8(const std::wstring& wide, std::string* out) {
    if (wide.empty()) return;
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return;
    const size_t at = out->size();
    out->resize(at + static_cast<size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &(*out)[at], length, nullptr, nullptr);
}

// The length of the CP936 character that starts at text: two bytes for a
// lead byte with a byte after it, else one.
size_t UnitLength(const char* text, size_t left) {
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    return lead >= 0x81 && lead <= 0xFE && left >= 2 ? 2 : 1;
}

// Whether one character converts, appending it when it does.
bool ConvertUnit(const char* text, size_t length, std::string* out) {
    std::wstring wide;
    if (!WideOf(kCp936, text, length, &wide)) return false;
    AppendUtf8(wide, out);
    return true;
}

}  // namespace

bool Available() { return IsValidCodePage(kCp936) != FALSE; }

bool Cp936Of(const std::string& utf8, std::string* cp936) {
    std::wstring wide;
    if (!WideOf(CP_UTF8, utf8.data(), utf8.size(), &wide)) return false;
    cp936->clear();
    if (wide.empty()) return true;
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(kCp936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, &defaulted);
    if (length <= 0 || defaulted) return false;
    cp936->resize(static_cast<size_t>(length));
    WideCharToMultiByte(kCp936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &(*cp936)[0], length,
                        nullptr, &defaulted);
    return !defaulted;
}

// The whole text in one call where it is all CP936; else character by
// character up to the first that is not.
size_t Utf8OfPrefix(const char* text, size_t size, std::string* out) {
    std::wstring wide;
    if (WideOf(kCp936, text, size, &wide)) {
        AppendUtf8(wide, out);
        return size;
    }
    size_t at = 0;
    while (at < size) {
        size_t length = UnitLength(text + at, size - at);
        if (!ConvertUnit(text + at, length, out)) {
            if (length == 1 || !ConvertUnit(text + at, 1, out)) return at;
            length = 1;
        }
        at += length;
    }
    return at;
}

}  // namespace geo2d::shell::codec
