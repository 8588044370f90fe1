// UTF-8 <-> code page 936, on every input:
// - a text accepted as UTF-8 comes back exactly from its CP936 form;
// - a refusal names the problem in well-formed UTF-8;
// - any bytes read as CP936 give well-formed UTF-8 for the terminal, and the
//   form shown in drawings holds no control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TextCodec.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace geo2d::shell;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string cp936 = "\x01unchanged", error;
    if (ToCp936(bytes, &cp936, &error)) {
        Require(ToUtf8(cp936) == bytes);
    } else {
        Require(cp936 == "\x01unchanged");
        Require(!error.empty() && DescribeMalformedUtf8(error).empty());
    }
    const std::string utf8 = ToUtf8(bytes);
    Require(DescribeMalformedUtf8(utf8).empty());
    for (char c : ToShownUtf8(bytes)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        Require(byte >= 0x20 && byte != 0x7F);
    }
    return 0;
}
