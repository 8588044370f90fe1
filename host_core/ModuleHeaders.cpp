// What the module file readers share; see ModuleHeaders.h.
#include "ModuleHeaders.h"

#include <cstdio>

namespace geo2d::host::headers {
namespace {

// Gives the ELF and PE readers bounded access to a file and the words for their refusals.
// Block::Load tests a range with Inside before it allocates or reads, so a wild offset or size
// from a damaged header ends in CutShort's message; Number then decodes integers from the bytes
// held. Machine names come from one table per format, since the two number the same processor
// differently.
struct Machine {
    uint16_t number;
    const char* name;
};

// The number arrives already written out, because ELF messages show it in decimal and PE messages
// in hexadecimal.
std::string NameIn(const Machine* table, size_t count, uint16_t machine, const std::string& number) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].number == machine) return std::string(table[i].name) + " (machine " + number + ")";
    return "an unknown machine (machine " + number + ")";
}

}  // namespace

bool Block::Load(const ModuleBytes& bytes, uint64_t offset, uint64_t size, const std::string& what, std::string* why) {
    if (!Inside(offset, size, bytes.Size())) {
        *why = CutShort(what, offset, size, bytes.Size());
        return false;
    }
    // Allocating only after the range check bounds the block by the file's own size, whatever a
    // header claims.
    m_data.assign(static_cast<size_t>(size), 0);
    // An empty block succeeds without a read, as there is nothing to copy.
    if (size == 0 || bytes.Read(offset, static_cast<size_t>(size), m_data.data())) return true;
    *why = "it could not be read (" + what + ")";
    return false;
}

uint64_t Block::Number(size_t at, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // Bytes are taken from the most significant down. For a little-endian 3e 00 at 4 with
        // width 2, byte 5 (00) comes first and byte 4 (3e) second, giving 62.
        const size_t byte = m_little ? at + width - 1 - i : at + i;
        value = (value << 8) | m_data[byte];
    }
    return value;
}

bool Inside(uint64_t offset, uint64_t size, uint64_t fileSize) {
    // Adding offset and size could wrap round, so the size is compared with what is left. The
    // first test keeps that subtraction from going below zero: in a file of 100 bytes, offset 90
    // leaves 10, and a size of 20 is refused.
    return offset <= fileSize && size <= fileSize - offset;
}

std::string CutShort(const std::string& what, uint64_t offset, uint64_t size, uint64_t fileSize) {
    // An end too large for 64 bits is shown as the largest number instead of wrapping to a small
    // one.
    const uint64_t end = size > UINT64_MAX - offset ? UINT64_MAX : offset + size;
    return "it is cut short: the file has " + std::to_string(fileSize) + " bytes, but " + what + " takes bytes " +
           std::to_string(offset) + " to " + std::to_string(end);
}

std::string ElfMachineName(uint16_t machine) {
    static const Machine names[] = {
        {2, "SPARC"},   {3, "32-bit x86"},       {8, "MIPS"},    {20, "PowerPC"},     {21, "64-bit PowerPC"},
        {22, "S/390"},  {40, "32-bit ARM"},       {43, "SPARC V9"}, {62, "x86-64"},  {183, "64-bit ARM"},
        {243, "RISC-V"}, {258, "LoongArch"},
    };
    return NameIn(names, sizeof names / sizeof names[0], machine, std::to_string(machine));
}

std::string PeMachineName(uint16_t machine) {
    static const Machine names[] = {
        {0x14c, "32-bit x86"}, {0x1c4, "32-bit ARM"}, {0x200, "Itanium"}, {0x8664, "x86-64"}, {0xaa64, "64-bit ARM"},
    };
    // The longest text, 0xffff, takes six characters and the terminator.
    char number[8];
    std::snprintf(number, sizeof number, "0x%x", static_cast<unsigned>(machine));
    return NameIn(names, sizeof names / sizeof names[0], machine, number);
}

}  // namespace geo2d::host::headers
