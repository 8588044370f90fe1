// The module file check on what is neither format's and on real files: the
// example module is sound; copies of it cut short, a copy of a program and a
// folder are refused, each with its reason.
#include "ModuleFileCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ModuleFolders.h"
#include "platform/testing/ScratchDir.h"
#include "testing/HeaderBytes.h"

namespace geo2d::host {
namespace {

// Compares the wording of verdicts at two levels: byte strings made in memory against fixed Linux
// and Windows targets, which give the same answers on either platform, and files on disk against
// this program's own target. The fixture's Verdict folds the bool and the reason into one string,
// "sound" or the reason. Where a reason goes on into details, just its beginning is compared.
const ModuleTarget kLinux = {ModuleTarget::kElf, true, true, 62};
const ModuleTarget kWindows = {ModuleTarget::kPe, true, true, 0x8664};

TEST(ModuleFileCheckTest, TellsAFileOfNeitherFormatOrOfTheOtherOne) {
    struct Case {
        std::string bytes;
        ModuleTarget target;
        std::string verdict;
    };
    // The literal is split after \x7f because E is a hex digit and would be taken into the escape.
    // The explicit length of 7 covers the mark's four bytes and the three after it.
    const std::string elf = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(100, '\0');
    const std::string pe = "MZ" + std::string(100, '\0');
    // The lone byte 7f agrees with the ELF mark as far as it goes but is too short to hold it, so
    // it gets the same answer as a script.
    const Case cases[] = {
        {"", kLinux, "it is not a shared library: the file is empty"},
        {"", kWindows, "it is not a DLL: the file is empty"},
        {"\x7f", kLinux, "it is not a shared library: it does not begin with the mark 7f 45 4c 46"},
        {"#!/bin/sh\nexit 0\n", kLinux, "it is not a shared library: it does not begin with the mark 7f 45 4c 46"},
        {pe, kLinux, "it is not a shared library of this system: it begins as a Windows program or DLL does"},
        {elf, kWindows, "it is not a DLL: it is an ELF file, a module for Linux or another Unix, not for Windows"},
        {"#!/bin/sh\nexit 0\n", kWindows, "it is not a DLL: it does not begin with the mark \"MZ\""},
    };
    for (const Case& c : cases) {
        const std::string verdict = testing::Verdict(c.bytes, c.target);
        EXPECT_EQ(verdict.substr(0, c.verdict.size()), c.verdict) << verdict;
    }
}

class ModuleFileOnDisk : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running without a scratch folder.
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    static std::string Contents(const std::string& path) {
        std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The temporary stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before its path is returned. Writing to the same name again replaces
        // the contents.
        std::ofstream(std::filesystem::u8path(m_folder.File(name)), std::ios::binary) << bytes;
        return m_folder.File(name);
    }
    static std::string Verdict(const std::string& path) {
        std::string why;
        return CheckModuleFile(path, ThisProgramTarget(), &why) ? std::string("sound") : why;
    }

    test_system::ScratchDir m_folder;
};

TEST_F(ModuleFileOnDisk, TheExampleModuleIsSoundAndEveryCopyCutShortIsNot) {
    EXPECT_EQ(Verdict(GEO2D_EXAMPLES_MODULE), "sound");
    const std::string whole = Contents(GEO2D_EXAMPLES_MODULE);
    // Keeps the fixed cut of 4000 bytes below half of the module, so that it is a real cut.
    ASSERT_GT(whole.size(), 8000u);
    // The last size is the tightest case: with a single byte gone, some part named by the headers
    // must still be found to run past the end.
    for (size_t size : {size_t(4000), whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1}) {
        SCOPED_TRACE(size);
        const std::string verdict = Verdict(Write("cut", whole.substr(0, size)));
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test of the prefix; the count of bytes in the message must be the cut size.
        EXPECT_EQ(verdict.rfind("it is cut short: the file has " + std::to_string(size) + " bytes, but its ", 0), 0u)
            << verdict;
    }
}

TEST_F(ModuleFileOnDisk, RefusesAProgramAFolderAndWhatIsNotThere) {
    const std::string program = ProgramFile();
    ASSERT_FALSE(program.empty());
#if defined(_WIN32)
    const std::string aProgram = "it is not a DLL: it is a program";
#else
    const std::string aProgram = "it is not a shared library: it is a program";
#endif
    // The program is checked as a copy in the scratch folder, so the refusal comes from its bytes
    // and not from its name or place.
    EXPECT_EQ(Verdict(Write("program", Contents(program))).rfind(aProgram, 0), 0u) << Verdict(program);
    EXPECT_EQ(Verdict(m_folder.Path()), "it is a folder, not a module file");
    EXPECT_EQ(Verdict(m_folder.File("missing")), "there is no such file");
}

}  // namespace
}  // namespace geo2d::host
