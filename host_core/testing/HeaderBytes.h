// The bytes of a crafted module file for the header readers' tests: held in
// a string, with integers written into it in either byte order.
#pragma once

#include <cstring>
#include <string>

#include "ModuleFileCheck.h"

namespace geo2d::host::testing {

// A file held in memory. Borrows the text, which must outlive it.
class TextBytes : public ModuleBytes {
public:
    explicit TextBytes(const std::string& text) : m_text(text) {}
    uint64_t Size() const override { return m_text.size(); }
    bool Read(uint64_t offset, size_t count, unsigned char* into) const override {
        if (offset > m_text.size() || count > m_text.size() - offset) return false;
        std::memcpy(into, m_text.data() + offset, count);
        return true;
    }

private:
    const std::string& m_text;
};

// Writes the integer `value` of `width` bytes at `offset`, growing the text
// with zeros when it is shorter.
inline void Put(std::string& text, size_t offset, size_t width, uint64_t value, bool little = true) {
    if (text.size() < offset + width) text.resize(offset + width, '\0');
    for (size_t i = 0; i < width; ++i) {
        const size_t shift = 8 * (little ? i : width - 1 - i);
        text[offset + i] = static_cast<char>((value >> shift) & 0xff);
    }
}

// What the reader says of the text, "sound" when it takes it.
inline std::string Verdict(const std::string& text, const ModuleTarget& target) {
    TextBytes bytes(text);
    std::string why;
    return CheckModuleBytes(bytes, target, &why) ? std::string("sound") : why;
}

}  // namespace geo2d::host::testing
