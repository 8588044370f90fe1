// The shell's conversions through iconv (Linux); see SystemCodec.h. A fresh
// conversion descriptor per call keeps them free of state.
#include "SystemCodec.h"

#include <iconv.h>

#include <cerrno>

namespace geo2d::shell::codec {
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

    // Converts from *src on, through a buffer of fixed size so that the cost
    // stays linear whatever stops it: the end, or a byte it cannot convert
    // (*left is then above 0 and *src points at it).
    void Continue(const char** src, size_t* left, std::string* out) {
        char chunk[4096];
        while (*left > 0) {
            char* in = const_cast<char*>(*src);
            char* dst = chunk;
            size_t room = sizeof chunk;
            const size_t result = iconv(m_cd, &in, left, &dst, &room);
            out->append(chunk, static_cast<size_t>(dst - chunk));
            *src = in;
            if (result == static_cast<size_t>(-1) && errno != E2BIG) return;
        }
    }

private:
    iconv_t m_cd;
};

}  // namespace

// Asked once: what the system's converters can do does not change while the
// shell runs.
bool Available() {
    static const bool available = Converter("CP936", "UTF-8").Ok() && Converter("UTF-8", "CP936").Ok();
    return available;
}

bool Cp936Of(const std::string& utf8, std::string* cp936) {
    Converter converter("CP936", "UTF-8");
    if (!converter.Ok()) return false;
    const char* at = utf8.data();
    size_t left = utf8.size();
    converter.Continue(&at, &left, cp936);
    return left == 0;
}

size_t Utf8OfPrefix(const char* text, size_t size, std::string* out) {
    Converter converter("UTF-8", "CP936");
    if (!converter.Ok()) return 0;
    const char* at = text;
    size_t left = size;
    converter.Continue(&at, &left, out);
    return size - left;
}

}  // namespace geo2d::shell::codec
