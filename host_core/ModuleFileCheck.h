// ModuleFileCheck: a module file's headers read before the system's loader
// sees the file, so that a damaged file is refused with a reason rather than
// taking the program down (the loader maps a file cut short past its end,
// and the first touch of the missing part ends the process).
//
// Two readers of plain bytes, with no system headers: ELF (the shared
// objects of Linux) and PE (Windows DLLs). Each program checks its own
// format; both readers are built and tested on every platform.
//
// No state; callable on any thread (the hosts call it on their one thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace geo2d::host {

// What a module must be built for to load into a program.
struct ModuleTarget {
    enum Format { kElf, kPe };
    Format format = kElf;
    bool wide = true;          // 64-bit: ELFCLASS64, PE32+
    bool littleEndian = true;  // ELF's byte order; PE is little-endian always
    uint16_t machine = 0;      // ELF e_machine or PE Machine; 0 takes any
};

// This program's own target: ELF on Linux, PE on Windows, for the machine
// and word size it was compiled for.
ModuleTarget ThisProgramTarget();

// A file's bytes as the readers see them. Owned by whoever made it.
class ModuleBytes {
public:
    ModuleBytes() = default;
    ModuleBytes(const ModuleBytes&) = delete;
    ModuleBytes& operator=(const ModuleBytes&) = delete;
    virtual ~ModuleBytes() = default;
    virtual uint64_t Size() const = 0;
    // Copies count bytes from offset into `into`; false when they cannot be
    // read (the readers ask only for bytes below Size()).
    virtual bool Read(uint64_t offset, size_t count, unsigned char* into) const = 0;
};

// Whether the bytes are a module that the target's loader maps safely: a
// shared library (not a program, an object file or anything else) for the
// target's machine whose every header, segment and section lies inside the
// file. False otherwise, with *why (UTF-8) saying what is wrong in a phrase
// that begins "it is cut short", "it is not a shared library" (or "not a
// DLL"), "it is built for another machine" or "it could not be read".
bool CheckModuleBytes(const ModuleBytes& bytes, const ModuleTarget& target, std::string* why);

// The same for the file at path (UTF-8), refusing a folder ("it is a
// folder") and a file that cannot be opened too.
bool CheckModuleFile(const std::string& path, const ModuleTarget& target, std::string* why);

}  // namespace geo2d::host
