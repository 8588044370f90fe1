// A module file's headers read before the loader sees it; see
// ModuleFileCheck.h. This part tells the formats apart and reads the file.
#include "ModuleFileCheck.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ModuleHeaders.h"

namespace geo2d::host {
namespace {

// Decides whether a file may go on to the system's loader, in narrowing steps. CheckModuleFile
// asks the file system what the path is and opens nothing but a regular file; CheckModuleBytes
// then looks at the leading bytes and hands the whole to the reader of the target's own format,
// CheckElf or CheckPe. ForeignFormat words the refusal when that format's mark is absent. The
// bytes are reached through ModuleBytes, so the same checks run on a file or on bytes held in
// memory.
const unsigned char kElfMark[] = {0x7f, 'E', 'L', 'F'};
const unsigned char kPeMark[] = {'M', 'Z'};

// The number of the machine this file is compiled for, in the numbering of
// this platform's format (PE on Windows, ELF elsewhere); 0 where the
// compiler names none of these.
#if defined(_WIN32)
#if defined(__x86_64__) || defined(_M_X64)
const uint16_t kMachine = 0x8664;
#elif defined(__aarch64__) || defined(_M_ARM64)
const uint16_t kMachine = 0xaa64;
#elif defined(__i386__) || defined(_M_IX86)
const uint16_t kMachine = 0x14c;
#elif defined(__arm__) || defined(_M_ARM)
const uint16_t kMachine = 0x1c4;
#else
const uint16_t kMachine = 0;
#endif
#else
#if defined(__x86_64__)
const uint16_t kMachine = 62;
#elif defined(__aarch64__)
const uint16_t kMachine = 183;
#elif defined(__i386__)
const uint16_t kMachine = 3;
#elif defined(__arm__)
const uint16_t kMachine = 40;
#elif defined(__riscv)
const uint16_t kMachine = 243;
#else
// Zero travels through ThisProgramTarget into the target, where it takes any machine, so a
// processor not listed above is not refused for its number.
const uint16_t kMachine = 0;
#endif
#endif

// A file read through a stream, as the readers ask for its parts.
class FileBytes : public ModuleBytes {
public:
    // The size is the one the caller measured before opening. Should the file shrink afterwards,
    // Read comes up short and reports failure.
    FileBytes(const std::filesystem::path& path, uint64_t size) : m_stream(path, std::ios::binary), m_size(size) {}
    bool IsOpen() const { return m_stream.is_open(); }
    uint64_t Size() const override { return m_size; }
    bool Read(uint64_t offset, size_t count, unsigned char* into) const override {
        // An earlier read that ran past the end leaves the stream's fail bit set, and seekg does
        // nothing while it is set.
        m_stream.clear();
        m_stream.seekg(static_cast<std::streamoff>(offset));
        m_stream.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
        // A partial read counts as failure: 64 bytes asked for with 40 left gives a gcount of 40.
        // After a failed seek nothing is extracted, so that fails here too.
        return static_cast<size_t>(m_stream.gcount()) == count;
    }

private:
    // Mutable because Read is const yet moves the stream's position; two threads must not read
    // through one FileBytes at once.
    mutable std::ifstream m_stream;
    uint64_t m_size;
};

bool Begins(const unsigned char* head, uint64_t size, const unsigned char* mark, size_t length) {
    // The size is tested as well because head is padded with zeros: a file of one byte, 7f, has
    // size 1 and cannot match a mark of 4. The length must not exceed head's four bytes.
    return size >= length && std::memcmp(head, mark, length) == 0;
}

// A file of the other platform's format, or of neither, in the words of
// the target's own.
std::string ForeignFormat(const unsigned char* head, uint64_t size, const ModuleTarget& target) {
    // The caller has ruled out the target's own mark by now, so each branch looks for the other
    // format's mark only.
    if (target.format == ModuleTarget::kPe) {
        if (Begins(head, size, kElfMark, sizeof kElfMark))
            return "it is not a DLL: it is an ELF file, a module for Linux or another Unix, not for Windows";
        return "it is not a DLL: it does not begin with the mark \"MZ\" that every Windows DLL begins with";
    }
    if (Begins(head, size, kPeMark, sizeof kPeMark))
        return "it is not a shared library of this system: it begins as a Windows program or DLL does (\"MZ\")";
    return "it is not a shared library: it does not begin with the mark 7f 45 4c 46 (\"\\x7fELF\") that every "
           "shared library begins with";
}

}  // namespace

ModuleTarget ThisProgramTarget() {
    ModuleTarget target;
#if defined(_WIN32)
    target.format = ModuleTarget::kPe;
#else
    target.format = ModuleTarget::kElf;
#endif
    target.machine = kMachine;
    // A process can load only libraries of its own word size, so the pointer's width settles it.
    target.wide = sizeof(void*) == 8;
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    target.littleEndian = false;
#endif
    return target;
}

bool CheckModuleBytes(const ModuleBytes& bytes, const ModuleTarget& target, std::string* why) {
    const uint64_t size = bytes.Size();
    if (size == 0) {
        *why = target.format == ModuleTarget::kPe ? "it is not a DLL: the file is empty"
                                                  : "it is not a shared library: the file is empty";
        return false;
    }
    unsigned char head[4] = {0, 0, 0, 0};
    // A file of 2 bytes gives a headSize of 2 and leaves the last two bytes of head zero, so Read
    // is not asked for bytes past Size().
    const size_t headSize = size < sizeof head ? static_cast<size_t>(size) : sizeof head;
    if (!bytes.Read(0, headSize, head)) {
        *why = "it could not be read";
        return false;
    }
    if (target.format == ModuleTarget::kElf && Begins(head, size, kElfMark, sizeof kElfMark))
        return headers::CheckElf(bytes, target, why);
    if (target.format == ModuleTarget::kPe && Begins(head, size, kPeMark, sizeof kPeMark))
        return headers::CheckPe(bytes, target, why);
    *why = ForeignFormat(head, size, target);
    return false;
}

bool CheckModuleFile(const std::string& path, const ModuleTarget& target, std::string* why) {
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code error;
    // Links are followed, so a link to a module is judged by the file it leads to. The overload
    // with an error code does not throw, and a missing file comes back as not_found, which is
    // tested before the general refusal to get its own phrase.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::is_directory(status)) {
        *why = "it is a folder, not a module file";
        return false;
    }
    if (status.type() == std::filesystem::file_type::not_found) {
        *why = "there is no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        *why = error ? "it cannot be read: " + error.message() : std::string("it is not a regular file");
        return false;
    }
    // This call sets error afresh. On failure the returned size is meaningless, so 0 goes to
    // FileBytes and the test below refuses the file.
    const uint64_t size = std::filesystem::file_size(file, error);
    FileBytes bytes(file, error ? 0 : size);
    if (error || !bytes.IsOpen()) {
        *why = "it cannot be opened for reading" + (error ? ": " + error.message() : std::string());
        return false;
    }
    return CheckModuleBytes(bytes, target, why);
}

}  // namespace geo2d::host
