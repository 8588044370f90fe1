// The ELF reader on crafted files: a small shared object the loader takes,
// and one fault at a time put into it (a table of damaged headers), in
// both classes and both byte orders. Built and run on every platform.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ModuleFileCheck.h"
#include "testing/HeaderBytes.h"

namespace geo2d::host {
namespace {

using testing::Put;
using testing::Verdict;

// Where the fields the reader reads lie, in ELF32 or ELF64.
struct Fields {
    // These offsets are written out a second time, not taken from the reader, so a wrong offset in
    // either table makes the cases fail. The order differs from the reader's Layout: word comes
    // before header here, so rows cannot be copied across.
    size_t word, header, phoff, shoff, phentsize, phnum, shentsize, shnum;
    size_t segment, segmentOffset, segmentFileSize, section, sectionOffset, sectionSize, dynamic;
};
const Fields kFields32 = {4, 52, 28, 32, 42, 44, 46, 48, 32, 4, 16, 40, 16, 20, 8};
const Fields kFields64 = {8, 64, 32, 40, 54, 56, 58, 60, 56, 8, 32, 64, 24, 32, 16};

// A shared object of headers only: a loadable segment over the whole file,
// a dynamic segment of two entries (the flags, then the end), and three
// sections: none, the dynamic one, and one that takes no room in the file.
struct CraftedElf {
    // The parts lie end to end: header, two program headers, two dynamic entries, three section
    // headers. In ELF64 they start at 0, 64, 176 and 208 and end at 400; in ELF32 at 0, 52, 116
    // and 132, ending at 252. The expected verdicts quote these sizes, so a change of the
    // arrangement changes their numbers too.
    CraftedElf(bool wide, bool little, uint16_t machine) : f(wide ? kFields64 : kFields32), little(little) {
        const size_t segments = f.header, dynamic = segments + 2 * f.segment;
        const size_t sections = dynamic + 2 * f.dynamic, end = sections + 3 * f.section;
        // The literal is split because the hexadecimal escape would otherwise take in the E that
        // follows. Only seven bytes exist after this line, so Put has to lengthen the string for
        // the fields written below.
        bytes = std::string("\x7f" "ELF", 4) + char(wide ? 2 : 1) + char(little ? 1 : 2) + '\x01';
        Set(16, 2, 3), Set(18, 2, machine), Set(20, 4, 1);
        Set(f.phoff, f.word, segments), Set(f.shoff, f.word, sections);
        Set(f.phentsize, 2, f.segment), Set(f.phnum, 2, 2), Set(f.shentsize, 2, f.section), Set(f.shnum, 2, 3);
        // The segment's offset stays 0, so it covers the whole file, headers included. That makes
        // any missing byte at the end a fault the reader can see.
        Set(Segment(0), 4, 1), Set(Segment(0) + f.segmentFileSize, f.word, end);
        Set(Segment(1), 4, 2), Set(Segment(1) + f.segmentOffset, f.word, dynamic);
        Set(Segment(1) + f.segmentFileSize, f.word, 2 * f.dynamic);
        // Only the tag is written. Its value stays 0, so the file does not count as a program, and
        // the second entry stays zero and ends the list.
        Set(dynamic, f.word, 0x6ffffffb);
        // Section 0 is left zero and so has the null type. In a section header the type comes
        // after a four-byte name field, hence the 4.
        Set(Section(1) + 4, 4, 6), Set(Section(1) + f.sectionOffset, f.word, dynamic);
        Set(Section(1) + f.sectionSize, f.word, 2 * f.dynamic);
        // Type 8 takes no file bytes, yet its range runs 0x10000 bytes past the end. The crafted
        // file is sound only as long as the reader leaves such sections out of its range check.
        Set(Section(2) + 4, 4, 8), Set(Section(2) + f.sectionOffset, f.word, end);
        Set(Section(2) + f.sectionSize, f.word, 0x10000);
        // Fixes the length at exactly end, covering the fields of the last section header that no
        // Set has written.
        bytes.resize(end, '\0');
    }
    // Writes in the crafted file's byte order, so the same damage works for both orders; the width
    // has to suit the field, 8 or 4 bytes for a word.
    void Set(size_t offset, size_t width, uint64_t value) { Put(bytes, offset, width, value, little); }
    size_t Segment(size_t i) const { return f.header + i * f.segment; }
    // The dynamic entries begin where a third program header would. This and Section repeat the
    // constructor's arithmetic and must change with it.
    size_t Dynamic() const { return Segment(2); }
    size_t Section(size_t i) const { return Dynamic() + 2 * f.dynamic + i * f.section; }

    // Refers to one of the two constants above, and lets a case name a field's offset without
    // knowing the class.
    const Fields& f;
    bool little;
    std::string bytes;
};

// The values are the format, whether it is 64-bit, whether it is little-endian, and the ELF
// machine number.
const ModuleTarget kX64 = {ModuleTarget::kElf, true, true, 62};
const ModuleTarget kX86 = {ModuleTarget::kElf, false, true, 3};
const ModuleTarget kS390 = {ModuleTarget::kElf, true, false, 22};

struct Case {
    const char* what;
    // These three shape the file and target describes the program that would load it, so a
    // mismatch between them is a fault in itself and needs no damage.
    bool wide, little;
    uint16_t machine;
    // Runs on the finished file, so it may overwrite any field or shorten the bytes.
    std::function<void(CraftedElf&)> damage;
    ModuleTarget target;
    std::string verdict;  // the start of what the reader says, or "sound"
};

// For the cases that are sound, or whose fault lies in the class, byte order or machine they are
// built with.
void Nothing(CraftedElf&) {}

TEST(ElfHeadersTest, TellsEachDamagedHeader) {
    // A case meant to reach the segments or sections needs a class, order and machine that match
    // its target, as those are refused earlier. The ranges follow from the layout: program headers
    // moved to 390 end at 390 + 2 * 56 = 502, and a section table at 300 ends at 300 + 3 * 64 =
    // 492. For the wrapping offset, adding the 32 bytes of the segment would give 16 in 64 bits,
    // which looks inside the file; the expected text shows the end held at the largest number
    // instead.
    const Case cases[] = {
        {"sound, 64-bit", true, true, 62, Nothing, kX64, "sound"},
        {"sound, 32-bit", false, true, 3, Nothing, kX86, "sound"},
        {"sound, big-endian", true, false, 22, Nothing, kS390, "sound"},
        {"no section table", true, true, 62, [](CraftedElf& e) { e.Set(e.f.shoff, 8, 0); }, kX64, "sound"},
        {"section count in the first section", true, true, 62,
         [](CraftedElf& e) { e.Set(e.f.shnum, 2, 0), e.Set(e.Section(0) + e.f.sectionSize, 8, 3); }, kX64, "sound"},

        {"cut inside the identification", true, true, 62, [](CraftedElf& e) { e.bytes.resize(12); }, kX64,
         "it is cut short: the file has 12 bytes, but its ELF identification takes bytes 0 to 16"},
        {"cut inside the header", true, true, 62, [](CraftedElf& e) { e.bytes.resize(40); }, kX64,
         "it is cut short: the file has 40 bytes, but its ELF header takes bytes 0 to 64"},
        {"program headers past the end", true, true, 62, [](CraftedElf& e) { e.Set(e.f.phoff, 8, 390); }, kX64,
         "it is cut short: the file has 400 bytes, but its program header table takes bytes 390 to 502"},
        {"loadable segment past the end", true, true, 62,
         [](CraftedElf& e) { e.Set(e.Segment(0) + e.f.segmentFileSize, 8, 401); }, kX64,
         "it is cut short: the file has 400 bytes, but its segment 0 of 2 (loadable) takes bytes 0 to 401"},
        {"32-bit segment past the end", false, true, 3,
         [](CraftedElf& e) { e.Set(e.Segment(0) + e.f.segmentFileSize, 4, 352); }, kX86,
         "it is cut short: the file has 252 bytes, but its segment 0 of 2 (loadable) takes bytes 0 to 352"},
        {"big-endian segment past the end", true, false, 22,
         [](CraftedElf& e) { e.Set(e.Segment(1) + e.f.segmentOffset, 8, 399); }, kS390,
         "it is cut short: the file has 400 bytes, but its segment 1 of 2 (dynamic) takes bytes 399 to 431"},
        {"segment offset that wraps around", true, true, 62,
         [](CraftedElf& e) { e.Set(e.Segment(1) + e.f.segmentOffset, 8, ~uint64_t(0) - 15); }, kX64,
         "it is cut short: the file has 400 bytes, but its segment 1 of 2 (dynamic) takes bytes 18446744073709551600 to "
         "18446744073709551615"},
        {"section past the end", true, true, 62, [](CraftedElf& e) { e.Set(e.Section(1) + e.f.sectionOffset, 8, 390); },
         kX64, "it is cut short: the file has 400 bytes, but its section 1 of 3 takes bytes 390 to 422"},
        {"section table past the end", true, true, 62, [](CraftedElf& e) { e.Set(e.f.shoff, 8, 300); }, kX64,
         "it is cut short: the file has 400 bytes, but its section header table takes bytes 300 to 492"},
        {"section count beyond the file", true, true, 62,
         [](CraftedElf& e) { e.Set(e.f.shnum, 2, 0), e.Set(e.Section(0) + e.f.sectionSize, 8, 1000000000); }, kX64,
         "it is cut short: the file has 400 bytes, but its section header table of 1000000000 sections"},

        {"an executable", true, true, 62, [](CraftedElf& e) { e.Set(16, 2, 2); }, kX64,
         "it is not a shared library: it is a program (an ELF executable)"},
        {"a position-independent executable", true, true, 62, [](CraftedElf& e) { e.Set(e.Dynamic() + 8, 8, 0x08000001); },
         kX64, "it is not a shared library: it is a program (a position-independent executable)"},
        {"an object file", true, true, 62, [](CraftedElf& e) { e.Set(16, 2, 1); }, kX64,
         "it is not a shared library: it is an object file, not linked yet"},
        {"a core dump", true, true, 62, [](CraftedElf& e) { e.Set(16, 2, 4); }, kX64,
         "it is not a shared library: it is a core dump"},
        {"unknown class", true, true, 62, [](CraftedElf& e) { e.bytes[4] = 3; }, kX64,
         "it is not a shared library: its ELF class is 3"},
        {"unknown byte order", true, true, 62, [](CraftedElf& e) { e.bytes[5] = 0; }, kX64,
         "it is not a shared library: its ELF byte order is 0"},
        {"unknown version", true, true, 62, [](CraftedElf& e) { e.bytes[6] = 2; }, kX64,
         "it is not a shared library: its ELF version is 2, not 1"},
        {"no program headers", true, true, 62, [](CraftedElf& e) { e.Set(e.f.phnum, 2, 0); }, kX64,
         "it is not a shared library: it has no program headers"},
        {"program headers of another size", true, true, 62, [](CraftedElf& e) { e.Set(e.f.phentsize, 2, 40); }, kX64,
         "it is not a shared library: its program headers are of 40 bytes, not 56"},
        {"section headers of another size", true, true, 62, [](CraftedElf& e) { e.Set(e.f.shentsize, 2, 10); }, kX64,
         "it is not a shared library: its section headers are of 10 bytes, not 64"},
        {"no loadable segment", true, true, 62, [](CraftedElf& e) { e.Set(e.Segment(0), 4, 4); }, kX64,
         "it is not a shared library: it has no loadable segment"},
        {"no dynamic segment", true, true, 62, [](CraftedElf& e) { e.Set(e.Segment(1), 4, 4); }, kX64,
         "it is not a shared library: it has no dynamic section"},

        {"32-bit for a 64-bit program", false, true, 62, Nothing, kX64,
         "it is built for another machine: it is 32-bit; this program is 64-bit"},
        {"64-bit for a 32-bit program", true, true, 3, Nothing, kX86,
         "it is built for another machine: it is 64-bit; this program is 32-bit"},
        {"big-endian for a little-endian program", true, false, 62, Nothing, kX64,
         "it is built for another machine: it is big-endian; this program is little-endian"},
        {"another processor", true, true, 183, Nothing, kX64,
         "it is built for another machine: 64-bit ARM (machine 183); this program runs on x86-64 (machine 62)"},
        {"an unknown processor", true, true, 9999, Nothing, kX64,
         "it is built for another machine: an unknown machine (machine 9999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so no damage carries over to the next one.
        CraftedElf elf(c.wide, c.little, c.machine);
        c.damage(elf);
        const std::string verdict = Verdict(elf.bytes, c.target);
        // Only the start is compared, so a case may leave out the rest of a long message; the
        // whole verdict is printed on failure.
        EXPECT_EQ(verdict.substr(0, c.verdict.size()), c.verdict) << verdict;
    }
}

// A file cut anywhere inside what the loader maps is refused, never taken.
TEST(ElfHeadersTest, RefusesTheFileCutAtAnyByte) {
    // Class, byte order and machine match kX64, so a cut past the header is not hidden by a
    // refusal for another machine.
    const CraftedElf whole(true, true, 62);
    // Runs from 1 to 399 bytes; the empty file and the whole one are left out.
    for (size_t size = 1; size < whole.bytes.size(); ++size) {
        const std::string verdict = Verdict(whole.bytes.substr(0, size), kX64);
        // Below 4 bytes the ELF magic itself is incomplete, so the file is not recognised. From
        // there the cut falls in the identification up to 15 bytes, in the header up to 63 and in
        // the program headers up to 175; from 176 on, the loadable segment claims all 400 bytes
        // and gives it away.
        EXPECT_NE(verdict.find(size < 4 ? "it is not a shared library" : "it is cut short"), std::string::npos)
            << size << ": " << verdict;
    }
}

}  // namespace
}  // namespace geo2d::host
