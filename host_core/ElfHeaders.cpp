// The ELF reader of ModuleFileCheck: a shared object's identification,
// header, program headers (with the dynamic section's flags) and section
// headers, each checked to lie inside the file. Plain byte parsing, so
// that it is built and tested on every platform.
#include <cstdio>

#include "ModuleHeaders.h"

namespace geo2d::host::headers {
namespace {

// Decides whether a file's ELF headers describe a shared library that this program's loader could
// take, and puts the first reason against it into why. CheckElf drives it: the identification
// bytes choose a Layout and a byte order, and these go into an Elf that the later checks read
// through. The file type and machine come next, then the program headers with the dynamic entries,
// then the section headers. Each check returns true to go on or false through Refuse or a failed
// Load, so the order of the checks decides which fault is told when a file has several.
const uint16_t kRelocatable = 1, kExecutable = 2, kShared = 3, kCore = 4;
const uint32_t kSegmentNull = 0, kSegmentLoad = 1, kSegmentDynamic = 2;
const uint32_t kSectionNull = 0, kSectionNoBits = 8;
const uint64_t kDynamicFlags1 = 0x6ffffffb, kFlag1Pie = 0x08000000;

// Where ELF32 and ELF64 place what the reader needs.
struct Layout {
    // The rows below are filled by position, so a member added or moved here has to be added or
    // moved in both. All values are bytes; the header offsets count from the file's start, the
    // others from the start of their own table entry.
    size_t header;                                      // e_ehsize
    size_t word;                                        // addresses and offsets
    size_t phoff, shoff, phentsize, phnum, shentsize, shnum;  // in the header
    size_t segment, segmentOffset, segmentFileSize;      // a program header
    size_t section, sectionOffset, sectionSize;         // a section header
    size_t dynamic;                                     // a dynamic entry
};
const Layout kElf32 = {52, 4, 28, 32, 42, 44, 46, 48, 32, 4, 16, 40, 16, 20, 8};
const Layout kElf64 = {64, 8, 32, 40, 54, 56, 58, 60, 56, 8, 32, 64, 24, 32, 16};

const char kNotShared[] = "it is not a shared library: ";
const char kOtherMachine[] = "it is built for another machine: ";

// One file's reading: its bytes, layout and header.
struct Elf {
    // Both references are borrowed: the bytes must outlive this object, and layout refers to one
    // of the two constants above.
    const ModuleBytes& bytes;
    const Layout& layout;
    bool little;
    Block header;
    // Only valid once header has been loaded; the number is decoded in the file's byte order, not
    // the host's.
    uint64_t Field(size_t at, size_t width) const { return header.Number(at, width); }
};

// Returns false in every case, so that a check can set its reason and fail in one return
// statement.
bool Refuse(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

// Uses bytes 4, 5 and 6 of the identification, which mean the same in either class and byte order;
// the four magic bytes are not compared here.
bool CheckIdentification(const unsigned char* ident, const ModuleTarget& target, std::string* why) {
    const unsigned elfClass = ident[4], data = ident[5], version = ident[6];
    // Unknown values are refused before the comparisons with the target, which only ask for 2 or
    // 1: a class of 3 would otherwise count as 32-bit there.
    if (elfClass != 1 && elfClass != 2)
        return Refuse(why, kNotShared + std::string("its ELF class is ") + std::to_string(elfClass) +
                               ", neither 32-bit (1) nor 64-bit (2)");
    if (data != 1 && data != 2)
        return Refuse(why, kNotShared + std::string("its ELF byte order is ") + std::to_string(data) +
                               ", neither little-endian (1) nor big-endian (2)");
    if ((elfClass == 2) != target.wide)
        return Refuse(why, kOtherMachine + std::string(elfClass == 2 ? "it is 64-bit" : "it is 32-bit") +
                               "; this program is " + (target.wide ? "64-bit" : "32-bit"));
    if ((data == 1) != target.littleEndian)
        return Refuse(why, kOtherMachine + std::string(data == 1 ? "it is little-endian" : "it is big-endian") +
                               "; this program is " + (target.littleEndian ? "little-endian" : "big-endian"));
    if (version != 1)
        return Refuse(why, kNotShared + std::string("its ELF version is ") + std::to_string(version) + ", not 1");
    return true;
}

// The kind is told before the machine, so an executable for another processor is reported as an
// executable. A position-independent executable also carries kShared and passes here; CheckDynamic
// catches it later.
bool CheckKind(uint16_t type, uint16_t machine, const ModuleTarget& target, std::string* why) {
    if (type == kExecutable) return Refuse(why, kNotShared + std::string("it is a program (an ELF executable)"));
    if (type == kRelocatable) return Refuse(why, kNotShared + std::string("it is an object file, not linked yet"));
    if (type == kCore) return Refuse(why, kNotShared + std::string("it is a core dump"));
    if (type != kShared)
        return Refuse(why, kNotShared + std::string("it is of the ELF file type ") + std::to_string(type));
    // A target machine of 0 switches this comparison off, and a file for any processor passes.
    if (target.machine != 0 && machine != target.machine)
        return Refuse(why, kOtherMachine + ElfMachineName(machine) + "; this program runs on " +
                               ElfMachineName(target.machine));
    return true;
}

// Serves only the text of a refusal; a type without a name is shown in hexadecimal.
std::string SegmentName(uint32_t type) {
    switch (type) {
    case kSegmentLoad: return "loadable";
    case kSegmentDynamic: return "dynamic";
    case 3: return "interpreter";
    case 4: return "note";
    case 6: return "program headers";
    case 7: return "thread-local";
    default: break;
    }
    // The longest text, "type 0x" with eight digits and the terminator, takes 16 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "type 0x%x", static_cast<unsigned>(type));
    return text;
}

// A program flagged as position independent has the type of a shared
// library; only its dynamic flags tell it apart.
bool CheckDynamic(const Elf& elf, uint64_t offset, uint64_t size, std::string* why) {
    Block dynamic(elf.little);
    if (!dynamic.Load(elf.bytes, offset, size, "its dynamic section", why)) return false;
    const size_t entry = elf.layout.dynamic, word = elf.layout.word;
    // Stops at a zero tag or where no whole entry is left, so trailing bytes shorter than an entry
    // are ignored. The value follows its tag by one word: in ELF64 the entry at 16 has its tag at
    // 16 and its value at 24.
    for (uint64_t at = 0; at + entry <= size; at += entry) {
        const uint64_t tag = dynamic.Number(static_cast<size_t>(at), word);
        if (tag == 0) break;
        // Other flags may be set as well, so the bit is masked: 0x08000001 still marks a program.
        if (tag == kDynamicFlags1 && (dynamic.Number(static_cast<size_t>(at) + word, word) & kFlag1Pie) != 0)
            return Refuse(why, kNotShared + std::string("it is a program (a position-independent executable)"));
    }
    return true;
}

// What the program headers hold that the reader looks at again.
struct Segments {
    size_t loads = 0;
    bool dynamic = false;
    uint64_t dynamicOffset = 0, dynamicSize = 0;
};

bool ReadSegments(const Elf& elf, Segments* segments, std::string* why) {
    const Layout& l = elf.layout;
    const uint64_t offset = elf.Field(l.phoff, l.word), count = elf.Field(l.phnum, 2), entry = elf.Field(l.phentsize, 2);
    if (count == 0) return Refuse(why, kNotShared + std::string("it has no program headers, so nothing of it loads"));
    // The entry size must equal the layout's, because the offsets used in the loop hold for that
    // size only. As count has two bytes, count * entry cannot overflow.
    if (entry != l.segment)
        return Refuse(why, kNotShared + std::string("its program headers are of ") + std::to_string(entry) +
                               " bytes, not " + std::to_string(l.segment));
    Block table(elf.little);
    if (!table.Load(elf.bytes, offset, count * entry, "its program header table", why)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i * entry);
        const uint32_t type = static_cast<uint32_t>(table.Number(at, 4));
        const uint64_t start = table.Number(at + l.segmentOffset, l.word), size = table.Number(at + l.segmentFileSize, l.word);
        // An unused entry is skipped before its range is looked at, since its other fields carry
        // no meaning.
        if (type == kSegmentNull) continue;
        // Nothing is read from the segment here, so its range has to be checked explicitly rather
        // than by a Load.
        if (!Inside(start, size, elf.bytes.Size()))
            return Refuse(why, CutShort("its segment " + std::to_string(i) + " of " + std::to_string(count) + " (" +
                                            SegmentName(type) + ")", start, size, elf.bytes.Size()));
        segments->loads += type == kSegmentLoad;
        // The first dynamic segment is kept; later ones are still checked to lie inside the file.
        if (type != kSegmentDynamic || segments->dynamic) continue;
        segments->dynamic = true;
        segments->dynamicOffset = start;
        segments->dynamicSize = size;
    }
    return true;
}

// CheckDynamic relies on ReadSegments having found the dynamic range and checked it against the
// file size.
bool CheckSegments(const Elf& elf, std::string* why) {
    Segments segments;
    if (!ReadSegments(elf, &segments, why)) return false;
    if (segments.loads == 0) return Refuse(why, kNotShared + std::string("it has no loadable segment"));
    if (!segments.dynamic) return Refuse(why, kNotShared + std::string("it has no dynamic section"));
    return CheckDynamic(elf, segments.dynamicOffset, segments.dynamicSize, why);
}

// Past 0xff00 sections the count moves to the first section's size.
bool CheckSections(const Elf& elf, std::string* why) {
    const Layout& l = elf.layout;
    const uint64_t offset = elf.Field(l.shoff, l.word), entry = elf.Field(l.shentsize, 2);
    uint64_t count = elf.Field(l.shnum, 2);
    // A shared object may have its section headers stripped, as loading goes by the program
    // headers.
    if (offset == 0) return true;
    if (entry != l.section)
        return Refuse(why, kNotShared + std::string("its section headers are of ") + std::to_string(entry) +
                               " bytes, not " + std::to_string(l.section));
    // The first entry is loaded alone, because the table's length is not known until its size
    // field is read.
    if (count == 0) {
        Block first(elf.little);
        if (!first.Load(elf.bytes, offset, entry, "its section header table", why)) return false;
        count = first.Number(l.sectionSize, l.word);
    }
    // Dividing bounds the count before it is multiplied for the Load below: a 400-byte file has
    // room for 6 entries of 64 bytes, so a count of 1000000000 stops here. The entry size is not
    // zero, having matched the layout.
    if (count > elf.bytes.Size() / entry)
        return Refuse(why, CutShort("its section header table of " + std::to_string(count) + " sections", offset,
                                    count * entry, elf.bytes.Size()));
    Block table(elf.little);
    if (!table.Load(elf.bytes, offset, count * entry, "its section header table", why)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i * entry);
        const uint32_t type = static_cast<uint32_t>(table.Number(at + 4, 4));
        const uint64_t start = table.Number(at + l.sectionOffset, l.word), size = table.Number(at + l.sectionSize, l.word);
        // These two types occupy no file bytes. A no-bits section states its size in memory, and
        // the null section's size may hold the section count, so neither may be measured against
        // the file.
        if (type == kSectionNull || type == kSectionNoBits || Inside(start, size, elf.bytes.Size())) continue;
        return Refuse(why, CutShort("its section " + std::to_string(i) + " of " + std::to_string(count), start, size,
                                    elf.bytes.Size()));
    }
    return true;
}

}  // namespace

bool CheckElf(const ModuleBytes& bytes, const ModuleTarget& target, std::string* why) {
    unsigned char ident[16];
    // Tested apart from the read below, so that a 12-byte file is told as cut short and not as
    // unreadable.
    if (bytes.Size() < sizeof ident)
        return Refuse(why, CutShort("its ELF identification", 0, sizeof ident, bytes.Size()));
    if (!bytes.Read(0, sizeof ident, ident)) return Refuse(why, "it could not be read");
    if (!CheckIdentification(ident, target, why)) return false;
    const bool little = ident[5] == 1;
    Elf elf{bytes, ident[4] == 2 ? kElf64 : kElf32, little, Block(little)};
    // Loads the size the class prescribes, not the one the file states, so every header offset in
    // the layout is covered.
    if (!elf.header.Load(bytes, 0, elf.layout.header, "its ELF header", why)) return false;
    // Type and machine lie at 16 and 18 in both classes, since no word-sized field comes before
    // them.
    if (!CheckKind(static_cast<uint16_t>(elf.Field(16, 2)), static_cast<uint16_t>(elf.Field(18, 2)), target, why))
        return false;
    return CheckSegments(elf, why) && CheckSections(elf, why);
}

}  // namespace geo2d::host::headers
