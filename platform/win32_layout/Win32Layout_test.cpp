// Our Win32 declarations compiled for Windows have the real layout and
// values: every typedef's size, alignment and signedness, every structure's
// size and each member's offset and size, every constant's value and type,
// and the function-like macros on samples, as far as the real headers
// declare them too. Windows only: the real headers exist only there.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win32_layout/Win32Layout.h"

namespace {

using geo2d::win32_layout::Entry;

std::map<std::string, std::string> ByName(const std::vector<Entry>& entries) {
    std::map<std::string, std::string> byName;
    for (const Entry& entry : entries) byName[entry.name] = entry.description;
    return byName;
}

TEST(Win32LayoutTest, EveryDeclarationBothDeclareHasTheRealLayoutAndValue) {
    const std::vector<Entry> ours = geo2d::win32_layout::StandInLayout();
    const std::map<std::string, std::string> real = ByName(geo2d::win32_layout::RealLayout());
    std::string onlyOurs;
    int compared = 0;
    for (const Entry& entry : ours) {
        auto it = real.find(entry.name);
        ASSERT_NE(it, real.end()) << entry.name;
        if (it->second == geo2d::win32_layout::kNotDeclared) {
            onlyOurs += " " + entry.name;
            continue;
        }
        EXPECT_EQ(entry.description, it->second) << entry.name;
        ++compared;
    }
    // Constants that only our declarations have, for the record.
    RecordProperty("only_ours", onlyOurs);
    EXPECT_GT(compared, 0);
}

TEST(Win32LayoutTest, EveryFunctionLikeMacroHasASample) {
    const std::vector<Entry> ours = geo2d::win32_layout::StandInLayout();
    for (const Entry& macro : ours) {
        if (macro.description != "function-like") continue;
        const std::string name = macro.name.substr(std::string("macro ").size());
        bool sampled = false;
        for (const Entry& entry : ours) sampled = sampled || entry.name.rfind(name + "(", 0) == 0;
        EXPECT_TRUE(sampled) << name << " has no sample in FunctionMacroSamples.inc";
    }
}

}  // namespace
