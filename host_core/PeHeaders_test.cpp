// The PE reader on crafted files: a small DLL the loader takes, and one
// fault at a time put into it (a table of damaged headers), in PE32+ and
// PE32. Built and run on every platform.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ModuleFileCheck.h"
#include "testing/HeaderBytes.h"

namespace geo2d::host {
namespace {

using testing::Put;
using testing::Verdict;

// A DLL of headers and one section of code: the DOS header pointing at the
// PE header at byte 64, the file header, the optional header (with 16 data
// directories once a case sets their count), two sections (code in the
// file, data that takes no room in it), then the code.
struct CraftedPe {
    static const size_t kPe = 64, kOptional = kPe + 24, kCode = 512, kEnd = 1024;

    CraftedPe(bool wide, uint16_t machine) : optionalSize(wide ? 240 : 224) {
        bytes = "MZ";
        Set(0x3c, 4, kPe);
        bytes.resize(kEnd, '\0');
        bytes.replace(kPe, 4, std::string("PE\0\0", 4));
        Set(kPe + 4, 2, machine), Set(kPe + 6, 2, 2), Set(kPe + 20, 2, optionalSize), Set(kPe + 22, 2, 0x2022);
        Set(kOptional, 2, wide ? 0x20b : 0x10b), Set(kOptional + 60, 4, kCode);
        bytes.replace(Section(0), 5, ".text"), Set(Section(0) + 16, 4, kCode), Set(Section(0) + 20, 4, kCode);
        bytes.replace(Section(1), 4, ".bss");
    }
    void Set(size_t offset, size_t width, uint64_t value) { Put(bytes, offset, width, value); }
    // One symbol at offset, followed by a string table of `strings` bytes
    // where the file has room for its size.
    void Symbols(size_t offset, uint64_t strings) {
        Set(kPe + 12, 4, offset), Set(kPe + 16, 4, 1);
        if (offset + 22 <= bytes.size()) Set(offset + 18, 4, strings);
    }
    // The certificates' entry of the data directories (PE32+), and enough
    // directories to reach it.
    void Certificates(size_t offset, size_t size) {
        Set(kOptional + 108, 4, 16), Set(kOptional + 144, 4, offset), Set(kOptional + 148, 4, size);
    }
    size_t Section(size_t i) const { return kOptional + optionalSize + i * 40; }

    size_t optionalSize;
    std::string bytes;
};

const ModuleTarget kX64 = {ModuleTarget::kPe, true, true, 0x8664};
const ModuleTarget kX86 = {ModuleTarget::kPe, false, true, 0x14c};

struct Case {
    const char* what;
    bool wide;
    uint16_t machine;
    std::function<void(CraftedPe&)> damage;
    ModuleTarget target;
    std::string verdict;  // the start of what the reader says, or "sound"
};

void Nothing(CraftedPe&) {}

TEST(PeHeadersTest, TellsEachDamagedHeader) {
    const Case cases[] = {
        {"sound, PE32+", true, 0x8664, Nothing, kX64, "sound"},
        {"sound, PE32", false, 0x14c, Nothing, kX86, "sound"},
        {"sound, with symbols and certificates", true, 0x8664,
         [](CraftedPe& p) { p.Symbols(1000, 6), p.Certificates(900, 100); }, kX64, "sound"},

        {"cut inside the DOS header", true, 0x8664, [](CraftedPe& p) { p.bytes.resize(40); }, kX64,
         "it is cut short: the file has 40 bytes, but its DOS header takes bytes 0 to 64"},
        {"PE header past the end", true, 0x8664, [](CraftedPe& p) { p.Set(0x3c, 4, 1010); }, kX64,
         "it is cut short: the file has 1024 bytes, but its PE header takes bytes 1010 to 1034"},
        {"cut inside the optional header", true, 0x8664, [](CraftedPe& p) { p.bytes.resize(200); }, kX64,
         "it is cut short: the file has 200 bytes, but its optional header takes bytes 88 to 328"},
        {"headers past the end", true, 0x8664, [](CraftedPe& p) { p.Set(CraftedPe::kOptional + 60, 4, 2048); }, kX64,
         "it is cut short: the file has 1024 bytes, but its header area takes bytes 0 to 2048"},
        {"section table past the end", true, 0x8664, [](CraftedPe& p) { p.Set(CraftedPe::kPe + 6, 2, 30); }, kX64,
         "it is cut short: the file has 1024 bytes, but its section table takes bytes 328 to 1528"},
        {"section past the end", true, 0x8664, [](CraftedPe& p) { p.bytes.resize(1000); }, kX64,
         "it is cut short: the file has 1000 bytes, but its section 0 of 2 (.text) takes bytes 512 to 1024"},
        {"32-bit section past the end", false, 0x14c, [](CraftedPe& p) { p.Set(p.Section(0) + 20, 4, 0xfffffe00); }, kX86,
         "it is cut short: the file has 1024 bytes, but its section 0 of 2 (.text) takes bytes 4294966784 to 4294967296"},

        {"symbols past the end", true, 0x8664, [](CraftedPe& p) { p.Symbols(1010, 4); }, kX64, "it is cut short: the file has 1024 bytes, but its symbol table takes bytes 1010 to 1032"},
        {"strings past the end", true, 0x8664, [](CraftedPe& p) { p.Symbols(1000, 100); }, kX64, "it is cut short: the file has 1024 bytes, but its string table takes bytes 1018 to 1118"},
        {"certificates past the end", true, 0x8664, [](CraftedPe& p) { p.Certificates(900, 200); }, kX64, "it is cut short: the file has 1024 bytes, but its certificate table takes bytes 900 to 1100"},
        {"a program", true, 0x8664, [](CraftedPe& p) { p.Set(CraftedPe::kPe + 22, 2, 0x0022); }, kX64,
         "it is not a DLL: it is a program (an .exe)"},
        {"not an executable image", true, 0x8664, [](CraftedPe& p) { p.Set(CraftedPe::kPe + 22, 2, 0x2000); }, kX64,
         "it is not a DLL: it is not marked as an executable image"},
        {"a DOS program", true, 0x8664, [](CraftedPe& p) { p.bytes.replace(CraftedPe::kPe, 2, "NE"); }, kX64,
         "it is not a DLL: it has no PE header where its DOS header points"},
        {"optional header too small", true, 0x8664, [](CraftedPe& p) { p.Set(CraftedPe::kPe + 20, 2, 16); }, kX64,
         "it is not a DLL: its optional header has 16 bytes, too few for a DLL's"},
        {"optional header of neither form", true, 0x8664, [](CraftedPe& p) { p.Set(CraftedPe::kOptional, 2, 0x107); },
         kX64, "it is not a DLL: its optional header is marked 0x107, neither PE32 (0x10b) nor PE32+ (0x20b)"},

        {"x86 for an x86-64 program", false, 0x14c, Nothing, kX64,
         "it is built for another machine: 32-bit x86 (machine 0x14c); this program runs on x86-64 (machine 0x8664)"},
        {"ARM 64-bit for an x86-64 program", true, 0xaa64, Nothing, kX64,
         "it is built for another machine: 64-bit ARM (machine 0xaa64); this program runs on x86-64"},
        {"PE32 for a 64-bit program", false, 0x8664, Nothing, kX64,
         "it is built for another machine: it is a 32-bit DLL (PE32); this program is 64-bit"},
        {"PE32+ for a 32-bit program", true, 0x14c, Nothing, kX86,
         "it is built for another machine: it is a 64-bit DLL (PE32+); this program is 32-bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CraftedPe pe(c.wide, c.machine);
        c.damage(pe);
        const std::string verdict = Verdict(pe.bytes, c.target);
        EXPECT_EQ(verdict.substr(0, c.verdict.size()), c.verdict) << verdict;
    }
}

// A file cut anywhere inside its headers or its code is refused.
TEST(PeHeadersTest, RefusesTheFileCutAtAnyByte) {
    const CraftedPe whole(true, 0x8664);
    for (size_t size = 1; size < whole.bytes.size(); ++size) {
        const std::string verdict = Verdict(whole.bytes.substr(0, size), kX64);
        EXPECT_NE(verdict.find(size < 2 ? "it is not a DLL" : "it is cut short"), std::string::npos)
            << size << ": " << verdict;
    }
}

}  // namespace
}  // namespace geo2d::host
