// UTF-8 <-> CP936: the checks, refusals and escapes of the shell's edge, on
// the system's conversions (SystemCodec.h). Free of state; the shell
// converts one line at a time.
#include "TextCodec.h"

#include <cstdio>

#include "SystemCodec.h"

namespace geo2d::shell {
namespace {

// One byte written as "\xNN".
std::string EscapedByte(char c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
    return escaped;
}

// Where `text` stops being well-formed UTF-8: the offset of the first byte
// of the first sequence that is cut off, overlong, a surrogate, beyond
// U+10FFFF or a stray continuation byte; text.size() when all of it is
// well-formed. *what says which of those it is.
size_t FirstMalformed(const std::string& text, const char** what) {
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                                        : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
        if (extra < 0) {
            *what = lead >= 0x80 && lead <= 0xBF ? "a continuation byte without a lead byte"
                                                : "a byte that never starts a character";
            return at;
        }
        if (at + static_cast<size_t>(extra) >= text.size() && extra > 0) {
            *what = "a character cut off at the end";
            return at;
        }
        unsigned long cp = extra ? (lead & (0x3F >> extra)) : lead;
        for (int i = 1; i <= extra; ++i) {
            const unsigned char next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
            if ((next & 0xC0) != 0x80) {
                *what = "a character cut off before its end";
                return at;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            *what = "an overlong or out-of-range encoding";
            return at;
        }
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            *what = "a surrogate, which UTF-8 never holds";
            return at;
        }
        at += static_cast<size_t>(extra) + 1;
    }
    return at;
}

// The UTF-8 sequence that starts at `at`, for error texts.
std::string Utf8CharAt(const std::string& text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return text.substr(at, end - at);
}

unsigned long CodePoint(const std::string& utf8Char) {
    unsigned char lead = static_cast<unsigned char>(utf8Char[0]);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    unsigned long cp = extra ? (lead & (0x3F >> extra)) : lead;
    for (size_t i = 1; i < utf8Char.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8Char[i]) & 0x3F);
    return cp;
}

// A system's converter may drop or replace some characters without a word
// instead of refusing them (the tag characters U+E0000..U+E007F among them),
// so a text counts as converted only when it comes back whole. Returns
// utf8.size() when it does, else the offset of the first character that does
// not survive alone: that is the one the error names. converted is empty
// when the whole text did not convert.
size_t FirstLostCharacter(const std::string& utf8, const std::string& converted) {
    if (ToUtf8(converted) == utf8) return utf8.size();
    for (size_t at = 0; at < utf8.size();) {
        const std::string one = Utf8CharAt(utf8, at);
        std::string alone;
        if (!codec::Cp936Of(one, &alone) || ToUtf8(alone) != one) return at;
        at += one.size();
    }
    return utf8.size();
}

}  // namespace

// Malformed input is found before the conversion, so that it is reported as
// such (with the offset of its first byte and the byte's value, never the
// raw bytes) and not as a character that code page 936 lacks.
std::string DescribeMalformedUtf8(const std::string& text) {
    const char* what = "";
    const size_t malformed = FirstMalformed(text, &what);
    if (malformed == text.size()) return std::string();
    char detail[64];
    std::snprintf(detail, sizeof detail, "at byte %zu (0x%02X): ", malformed + 1,
                  static_cast<unsigned char>(text[malformed]));
    return std::string("not valid UTF-8 ") + detail + what;
}

bool ToCp936(const std::string& utf8, std::string* out, std::string* error) {
    const std::string malformed = DescribeMalformedUtf8(utf8);
    if (!malformed.empty()) {
        *error = "the text is " + malformed;
        return false;
    }
    if (!codec::Available()) {
        *error = "this system cannot convert between UTF-8 and CP936";
        return false;
    }
    std::string converted;
    const bool whole = codec::Cp936Of(utf8, &converted);
    if (!whole) converted.clear();
    const size_t done = FirstLostCharacter(utf8, converted);
    if (whole && done == utf8.size()) {
        *out = converted;
        return true;
    }
    if (done == utf8.size()) {
        *error = "the text cannot be written in code page 936";
        return false;
    }
    std::string bad = Utf8CharAt(utf8, done);
    char code[32];
    std::snprintf(code, sizeof code, "U+%04lX", CodePoint(bad));
    *error = "\"" + bad + "\" (" + code + ") cannot be written in code page 936";
    return false;
}

std::string ToUtf8(const std::string& cp936) {
    if (!codec::Available()) return cp936;
    std::string result;
    size_t at = 0;
    while (at < cp936.size()) {
        at += codec::Utf8OfPrefix(cp936.data() + at, cp936.size() - at, &result);
        if (at == cp936.size()) break;
        result += EscapedByte(cp936[at]);
        ++at;
    }
    return result;
}

namespace {

// Every byte of text for which shown() is false written as "\xNN".
template <typename Shown>
std::string EscapedWhere(const std::string& text, Shown shown) {
    std::string out;
    for (char c : text) out += shown(static_cast<unsigned char>(c)) ? std::string(1, c) : EscapedByte(c);
    return out;
}

}  // namespace

std::string ToShownUtf8(const std::string& cp936) {
    return EscapedWhere(ToUtf8(cp936), [](unsigned char byte) { return byte >= 0x20 && byte != 0x7F; });
}

std::string ToCp936OrEscaped(const std::string& utf8) {
    std::string cp936, why;
    if (ToCp936(utf8, &cp936, &why)) return cp936;
    return EscapedWhere(utf8, [](unsigned char byte) { return byte < 0x80; });
}

}  // namespace geo2d::shell
