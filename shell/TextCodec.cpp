// UTF-8 <-> CP936 through iconv. A fresh conversion descriptor per call keeps
// the functions free of state; the shell converts one line at a time.
#include "TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace geo2d::shell {
namespace {

// Owns one iconv descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (Ok()) iconv_close(m_cd);
    }
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as far as possible; returns the index of the first byte that
    // could not be converted, or in.size() when all of it was.
    size_t Run(const std::string& in, std::string* out) {
        std::vector<char> buffer(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) break;
        }
        out->assign(buffer.data(), static_cast<size_t>(dst - buffer.data()));
        return in.size() - srcLeft;
    }

private:
    iconv_t m_cd;
};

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

}  // namespace

bool ToCp936(const std::string& utf8, std::string* out, std::string* error) {
    Converter converter("CP936", "UTF-8");
    if (!converter.Ok()) {
        *error = "this system cannot convert between UTF-8 and CP936";
        return false;
    }
    std::string converted;
    size_t done = converter.Run(utf8, &converted);
    if (done == utf8.size()) {
        *out = converted;
        return true;
    }
    std::string bad = Utf8CharAt(utf8, done);
    char code[32];
    unsigned char lead = static_cast<unsigned char>(bad[0]);
    if (lead < 0xC0 || bad.size() < 2) {
        std::snprintf(code, sizeof code, "byte 0x%02X", lead);
        *error = std::string("the text is not valid UTF-8 (") + code + ")";
    } else {
        std::snprintf(code, sizeof code, "U+%04lX", CodePoint(bad));
        *error = "\"" + bad + "\" (" + code + ") cannot be written in code page 936";
    }
    return false;
}

std::string ToUtf8(const std::string& cp936) {
    std::string result;
    size_t at = 0;
    while (at < cp936.size()) {
        Converter converter("UTF-8", "CP936");
        if (!converter.Ok()) return cp936;
        std::string part;
        size_t done = converter.Run(cp936.substr(at), &part);
        result += part;
        at += done;
        if (at < cp936.size()) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(cp936[at]));
            result += escaped;
            ++at;
        }
    }
    return result;
}

std::string ToShownUtf8(const std::string& cp936) {
    std::string out;
    for (char c : ToUtf8(cp936)) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += escaped;
    }
    return out;
}

}  // namespace geo2d::shell
