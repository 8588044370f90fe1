// Properties of the module file check that hold for every file:
// - the readers ask only for bytes inside the file (the bytes below abort
//   on any other request, and the sanitizers watch every copy);
// - a refusal says why, in a phrase of the documented kinds;
// - a file taken as sound begins with its target format's mark.
// The first byte of the input picks the target (64- or 32-bit ELF of either
// byte order, PE32+ or PE32); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ModuleFileCheck.h"

namespace {

using geo2d::host::ModuleTarget;

void Require(bool condition) {
    if (!condition) std::abort();
}

class StrictBytes : public geo2d::host::ModuleBytes {
public:
    StrictBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, size_t count, unsigned char* into) const override {
        Require(offset <= m_size && count <= m_size - offset);
        std::memcpy(into, m_data + offset, count);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

const ModuleTarget kTargets[] = {
    {ModuleTarget::kElf, true, true, 62},
    {ModuleTarget::kElf, false, true, 3},
    {ModuleTarget::kElf, true, false, 22},
    {ModuleTarget::kPe, true, true, 0x8664},
    {ModuleTarget::kPe, false, true, 0x14c},
};

bool Begins(const std::string& text, const char* start) { return text.compare(0, std::strlen(start), start) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ModuleTarget& target = kTargets[data[0] % (sizeof kTargets / sizeof kTargets[0])];
    StrictBytes bytes(data + 1, size - 1);
    std::string why;
    if (geo2d::host::CheckModuleBytes(bytes, target, &why)) {
        const bool pe = target.format == ModuleTarget::kPe;
        Require(size - 1 >= (pe ? 2u : 4u));
        Require(std::memcmp(data + 1, pe ? "MZ" : "\x7f" "ELF", pe ? 2 : 4) == 0);
        return 0;
    }
    Require(Begins(why, "it is cut short: ") || Begins(why, "it is not a shared library") ||
            Begins(why, "it is not a DLL: ") || Begins(why, "it is built for another machine: "));
    return 0;
}
