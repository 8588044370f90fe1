// What the ELF and PE readers of ModuleFileCheck share: a block of a file
// read at once with its integers taken in the file's byte order, the
// phrases of their refusals, and the two readers themselves. Internal to
// the host core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ModuleFileCheck.h"

namespace geo2d::host::headers {

// Bytes [offset, offset + size) of a file. Owns its copy of them.
class Block {
public:
    explicit Block(bool littleEndian) : m_little(littleEndian) {}
    // Reads the bytes; false with *why when they do not all lie inside the
    // file (what says which part of it they are) or cannot be read.
    bool Load(const ModuleBytes& bytes, uint64_t offset, uint64_t size, const std::string& what, std::string* why);
    // The unsigned integer of `width` bytes (1, 2, 4 or 8) at `at` within
    // the block; the caller keeps at + width within the size loaded.
    uint64_t Number(size_t at, size_t width) const;
    const unsigned char* Bytes() const { return m_data.data(); }

private:
    bool m_little;
    std::vector<unsigned char> m_data;
};

// Whether [offset, offset + size) lies inside a file of fileSize bytes,
// without overflowing.
bool Inside(uint64_t offset, uint64_t size, uint64_t fileSize);

// "it is cut short: the file has N bytes, but <what> takes bytes A to B".
std::string CutShort(const std::string& what, uint64_t offset, uint64_t size, uint64_t fileSize);

// The readers, on a file that begins with their format's mark; each checks
// the bytes against the target as CheckModuleBytes says.
bool CheckElf(const ModuleBytes& bytes, const ModuleTarget& target, std::string* why);
bool CheckPe(const ModuleBytes& bytes, const ModuleTarget& target, std::string* why);

// "x86-64 (machine 62)" for the ELF machine numbers, "x86-64 (machine
// 0x8664)" for the PE ones.
std::string ElfMachineName(uint16_t machine);
std::string PeMachineName(uint16_t machine);

}  // namespace geo2d::host::headers
