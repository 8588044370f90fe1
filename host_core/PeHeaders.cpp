// The PE reader of ModuleFileCheck: a DLL's DOS stub header, its PE file
// header, optional header, section table, symbols and certificates, each
// checked to lie inside the file. Plain byte parsing, so that it is built and tested on every
// platform.
#include <cstdio>
#include <cstring>

#include "ModuleHeaders.h"

namespace geo2d::host::headers {
namespace {

// Decides from the headers alone whether a file is a complete DLL for the target machine and word
// size. CheckPe follows the chain of offsets from the DOS header to the PE header, the optional
// header and the section table, loading each block before reading numbers from it. The helpers
// then compare the ranges those headers name with the file's size, so a file cut short is refused.
// Each check returns false with its reason in why, and the first refusal ends the run.
const uint64_t kDosHeader = 64, kNewHeaderAt = 0x3c;
const uint64_t kFileHeader = 24;  // the "PE\0\0" mark and the COFF file header
const uint64_t kSection = 40, kSymbol = 18;
const size_t kCertificateDirectory = 4;
const uint16_t kExecutableImage = 0x0002, kDll = 0x2000;
const uint16_t kPe32 = 0x10b, kPe32Plus = 0x20b;
const size_t kSizeOfHeadersAt = 60;  // within the optional header, in both forms

const char kNotDll[] = "it is not a DLL: ";
const char kOtherMachine[] = "it is built for another machine: ";

// Returns false so that a check can set its reason and leave in one statement.
bool Refuse(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The file header: what kind of image it is and for which machine.
bool CheckFileHeader(const Block& header, const ModuleTarget& target, std::string* why) {
    // Offsets count from the "PE\0\0" mark, so each COFF field lies 4 bytes further than in the
    // COFF header itself: the characteristics at 18 + 4 = 22.
    const uint16_t machine = static_cast<uint16_t>(header.Number(4, 2));
    const uint16_t characteristics = static_cast<uint16_t>(header.Number(22, 2));
    if ((characteristics & kExecutableImage) == 0)
        return Refuse(why, kNotDll + std::string("it is not marked as an executable image (the linker did not finish it)"));
    if ((characteristics & kDll) == 0) return Refuse(why, kNotDll + std::string("it is a program (an .exe)"));
    // A target machine of 0 accepts a DLL for any machine.
    if (target.machine != 0 && machine != target.machine)
        return Refuse(why, kOtherMachine + PeMachineName(machine) + "; this program runs on " +
                               PeMachineName(target.machine));
    return true;
}

bool CheckOptionalHeader(const Block& optional, uint64_t size, uint64_t fileSize, const ModuleTarget& target,
                         std::string* why) {
    // The last field read below takes 4 bytes at offset 60, so 64 bytes are the least that will
    // do.
    if (size < kSizeOfHeadersAt + 4)
        return Refuse(why, kNotDll + std::string("its optional header has ") + std::to_string(size) +
                               " bytes, too few for a DLL's");
    const unsigned magic = static_cast<unsigned>(optional.Number(0, 2));
    if (magic != kPe32 && magic != kPe32Plus)
        return Refuse(why, kNotDll + std::string("its optional header is marked ") + Hex(magic) +
                               ", neither PE32 (0x10b) nor PE32+ (0x20b)");
    if ((magic == kPe32Plus) != target.wide)
        return Refuse(why, kOtherMachine +
                               std::string(magic == kPe32Plus ? "it is a 64-bit DLL (PE32+)" : "it is a 32-bit DLL (PE32)") +
                               "; this program is " + (target.wide ? "64-bit" : "32-bit"));
    const uint64_t headers = optional.Number(kSizeOfHeadersAt, 4);
    if (!Inside(0, headers, fileSize)) return Refuse(why, CutShort("its header area", 0, headers, fileSize));
    return true;
}

std::string SectionName(const Block& table, size_t at) {
    // A section name may fill all 8 bytes without a closing zero; the ninth byte supplies it.
    char name[9] = {0};
    std::memcpy(name, table.Bytes() + at, 8);
    for (char& c : name)
        if (c != 0 && (c < 0x20 || c > 0x7e)) c = '?';
    return name;
}

bool CheckSections(const ModuleBytes& bytes, uint64_t offset, uint64_t count, std::string* why) {
    Block table(true);
    // The count comes from a 2-byte field, so the table is at most 65535 * 40 bytes and the
    // product cannot overflow.
    if (!table.Load(bytes, offset, count * kSection, "its section table", why)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i * kSection);
        const uint64_t size = table.Number(at + 16, 4), start = table.Number(at + 20, 4);
        // A section without bytes in the file, such as one of uninitialised data, has size 0, and
        // its start is not looked at.
        if (size == 0 || Inside(start, size, bytes.Size())) continue;
        return Refuse(why, CutShort("its section " + std::to_string(i) + " of " + std::to_string(count) + " (" +
                                        SectionName(table, at) + ")", start, size, bytes.Size()));
    }
    return true;
}

// The COFF symbols and their string table, which long section names point
// into, are the file's last part in a DLL that was not stripped.
bool CheckSymbols(const ModuleBytes& bytes, const Block& header, std::string* why) {
    const uint64_t offset = header.Number(12, 4), count = header.Number(16, 4);
    if (offset == 0) return true;
    // Offset and count are 32-bit values held in 64 bits, so the sum and product cannot wrap. The
    // extra 4 bytes are the size field that opens the string table.
    if (!Inside(offset, count * kSymbol + 4, bytes.Size()))
        return Refuse(why, CutShort("its symbol table", offset, count * kSymbol + 4, bytes.Size()));
    Block strings(true);
    if (!strings.Load(bytes, offset + count * kSymbol, 4, "its string table", why)) return false;
    const uint64_t size = strings.Number(0, 4);
    // The size counts its own 4 bytes, so the range starts at the size field: with symbols at 1000
    // and a count of 10, the strings start at 1180, and a size of 50 needs a file of 1230 bytes.
    if (Inside(offset + count * kSymbol, size, bytes.Size())) return true;
    return Refuse(why, CutShort("its string table", offset + count * kSymbol, size, bytes.Size()));
}

// A signature's certificates lie at a file offset (the other directories
// are addresses in memory), at the file's end.
bool CheckCertificates(const Block& optional, uint64_t size, uint64_t fileSize, bool wide, std::string* why) {
    const size_t directories = wide ? 112 : 96, countAt = wide ? 108 : 92;
    // Each directory entry takes 8 bytes, so the certificate entry lies at 112 + 32 = 144 in PE32+
    // and at 96 + 32 = 128 in PE32.
    const size_t entry = directories + kCertificateDirectory * 8;
    // A header that ends before this entry, or counts too few directories to include it, names no
    // certificates, which is no fault.
    if (size < entry + 8 || optional.Number(countAt, 4) <= kCertificateDirectory) return true;
    const uint64_t offset = optional.Number(entry, 4), length = optional.Number(entry + 4, 4);
    if (length == 0 || Inside(offset, length, fileSize)) return true;
    return Refuse(why, CutShort("its certificate table", offset, length, fileSize));
}

}  // namespace

bool CheckPe(const ModuleBytes& bytes, const ModuleTarget& target, std::string* why) {
    Block dos(true);
    if (!dos.Load(bytes, 0, kDosHeader, "its DOS header", why)) return false;
    const uint64_t at = dos.Number(kNewHeaderAt, 4);
    Block header(true);
    if (!header.Load(bytes, at, kFileHeader, "its PE header", why)) return false;
    // These are the bytes "PE\0\0" read as a little-endian number.
    if (header.Number(0, 4) != 0x00004550)
        return Refuse(why, kNotDll + std::string("it has no PE header where its DOS header points (a DOS program)"));
    if (!CheckFileHeader(header, target, why)) return false;
    const uint64_t optionalSize = header.Number(20, 2), sections = header.Number(6, 2);
    Block optional(true);
    if (!optional.Load(bytes, at + kFileHeader, optionalSize, "its optional header", why)) return false;
    if (!CheckOptionalHeader(optional, optionalSize, bytes.Size(), target, why)) return false;
    // The section table follows the optional header directly: with the PE header at 128 and an
    // optional header of 240 bytes, it starts at 128 + 24 + 240 = 392.
    return CheckSections(bytes, at + kFileHeader + optionalSize, sections, why) && CheckSymbols(bytes, header, why) &&
           CheckCertificates(optional, optionalSize, bytes.Size(), target.wide, why);
}

}  // namespace geo2d::host::headers
