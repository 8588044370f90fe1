// A module's start-up and tear-down in order, on both platforms: the static
// objects of its files first, InitInstance once in the module's own state
// when all of them exist, and at unload ExitInstance, then the module state,
// then the static objects in the reverse order of their construction.
//
// Where the platforms differ: the order in which the runtime visits the
// module's files (ELF in link order, mingw in reverse), so only the order
// within a file is asserted, never the order across files.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "platform/mfc/testdata/startup_module/StartupJournal.h"
#include "platform/testing/SharedLibrary.h"

namespace {

using geo2d::test_system::SharedLibrary;

std::vector<std::string> TakeJournal() {
    std::vector<std::string> events;
    std::istringstream text(StartupJournalText());
    for (std::string line; std::getline(text, line);) events.push_back(line);
    StartupJournalClear();
    return events;
}

std::string Joined(const std::vector<std::string>& events) {
    std::string text;
    for (const std::string& event : events) text += "\n  " + event;
    return text;
}

std::ptrdiff_t IndexOf(const std::vector<std::string>& events, const std::string& event) {
    auto at = std::find(events.begin(), events.end(), event);
    return at == events.end() ? -1 : at - events.begin();
}

const std::vector<std::string> kStaticObjects = {
    "constants of NodeStateWords.cpp", "node-state words", "constants of StartupApp.cpp", "theApp",
    "constants of LastFile.cpp"};

// The journal of one load: every static object constructed, each file's
// constants before its own object, then InitInstance once in the module's
// state. Answers the construction order.
std::vector<std::string> CheckLoad(const std::vector<std::string>& events) {
    const std::size_t objects = kStaticObjects.size();
    EXPECT_EQ(events.size(), objects + 1) << Joined(events);
    if (events.size() != objects + 1) return {};
    std::vector<std::string> constructed(events.begin(), events.begin() + objects);
    for (const std::string& name : kStaticObjects) EXPECT_NE(IndexOf(constructed, "+" + name), -1) << name << Joined(events);
    EXPECT_LT(IndexOf(constructed, "+constants of NodeStateWords.cpp"), IndexOf(constructed, "+node-state words"));
    EXPECT_LT(IndexOf(constructed, "+constants of StartupApp.cpp"), IndexOf(constructed, "+theApp"));
    EXPECT_EQ(events.back(), "InitInstance in the module's state");
    return constructed;
}

// The journal of one unload: ExitInstance while the module state lives,
// then every static object in reverse, each after the module state went.
void CheckUnload(const std::vector<std::string>& events, const std::vector<std::string>& constructed) {
    std::vector<std::string> expected = {"ExitInstance (module state alive)"};
    for (auto it = constructed.rbegin(); it != constructed.rend(); ++it) expected.push_back("-" + it->substr(1));
    EXPECT_EQ(events, expected) << "journal:" << Joined(events);
}

// The test program is the host here: the platform is loaded before any
// module, as in the host process, so the module's symbols never serve the
// platform (which would keep the module loaded).
TEST(ModuleStartupTest, StaticObjectsThenInitInstanceAndAtUnloadTheReverse) {
    AFX_MODULE_STATE* hostState = AfxGetModuleState();
    StartupJournalClear();
    SharedLibrary module(GEO2D_STARTUP_MODULE_PATH);
    ASSERT_TRUE(module.Loaded()) << module.Error();
    std::vector<std::string> constructed = CheckLoad(TakeJournal());
    EXPECT_EQ(AfxGetModuleState(), hostState);  // the start-up switched back
    ASSERT_TRUE(module.Unload()) << module.Error();
    CheckUnload(TakeJournal(), constructed);
}

TEST(ModuleStartupTest, AHundredLoadsAndUnloadsEachSeeEveryDestruction) {
    StartupJournalClear();
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SharedLibrary module(GEO2D_STARTUP_MODULE_PATH);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        std::vector<std::string> constructed = CheckLoad(TakeJournal());
        EXPECT_TRUE(SharedLibrary::IsLoaded(GEO2D_STARTUP_MODULE_PATH));
        ASSERT_TRUE(module.Unload()) << module.Error();
        EXPECT_FALSE(SharedLibrary::IsLoaded(GEO2D_STARTUP_MODULE_PATH));
        CheckUnload(TakeJournal(), constructed);
        if (HasFailure()) return;
    }
}

}  // namespace
