// The Modules window and the start's box on a report of the test's own, as
// a person sees them: the box answered with Enter as it comes to the front,
// the window opened from the Help menu and read back through its lists'
// messages. What a report holds beyond what the host core gives today (a
// module without types, a problem of the start) shows as well.
//
// Windows only: the desktop host is a Win32 program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainWindow.h"
#include "ModulesWindow.h"
#include "WindowText.h"
#include "testing/DesktopDriver.h"

namespace geo2d::desktop {
namespace {

using testing::DesktopDriver;
using Rows = std::vector<std::vector<std::string>>;

// Opens no workspace; tells the report the test made.
class ReportOpener final : public WorkspaceOpener {
public:
    std::unique_ptr<DesktopWorkspace> Open(const std::string&, std::string* error) override {
        *error = "no workspace";
        return nullptr;
    }
    const ModuleReport* Modules() const override { return &report; }
    ModuleReport report;
};

// The text of the box the program told, how many it told, and whether one
// stayed after its Enter.
std::string g_told;
int g_boxes = 0;
bool g_stuck = false;

// From a thread timer, which the box's own loop delivers: a box of this
// thread with the program's caption, in front, is read and answered with
// the Enter key; one still there on a later tick is ended.
void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t className[16] = {0}, caption[64] = {0}, text[2048] = {0};
            GetClassNameW(window, className, 16);
            GetWindowTextW(window, caption, 63);
            if (lstrcmpW(className, L"#32770") != 0 || lstrcmpW(caption, L"Geo2D Layer Tree") != 0 ||
                !IsWindowVisible(window))
                return TRUE;
            if (GetPropW(window, L"Geo2D.Answered")) {
                g_stuck = true;
                PostMessageW(window, WM_COMMAND, IDOK, 0);
                return FALSE;
            }
            SetPropW(window, L"Geo2D.Answered", reinterpret_cast<HANDLE>(1));
            GetDlgItemTextW(window, 0xFFFF, text, 2047);
            g_told = ToUtf8(text);
            ++g_boxes;
            SetForegroundWindow(window);
            DesktopDriver::TypeKey(VK_RETURN);
            return FALSE;
        },
        0);
}

// The Modules window opened from the keyboard, its lists read, closed with Esc.
bool ReadModulesWindow(DesktopDriver& driver, std::string* summary, Rows* loaded, Rows* refused) {
    return driver.WithDialog(
        ToUtf8(kModulesWindowCaption), [&] { driver.ChooseFromMenuBar('H', "&Modules..."); },
        [&](HWND dialog) {
            wchar_t text[256] = {0};
            GetDlgItemTextW(dialog, kModulesSummaryId, text, 255);
            *summary = ToUtf8(text);
            *loaded = DesktopDriver::ListRows(GetDlgItem(dialog, kModulesLoadedListId));
            *refused = DesktopDriver::ListRows(GetDlgItem(dialog, kModulesRefusedListId));
            DesktopDriver::TypeKey(VK_ESCAPE);
        });
}

// The folder the system loaded a DLL of the process from.
std::string SystemFolderOf(const wchar_t* file) {
    wchar_t path[MAX_PATH] = {0};
    GetModuleFileNameW(GetModuleHandleW(file), path, MAX_PATH);
    std::wstring folder(path);
    return ToUtf8(folder.substr(0, folder.find_last_of(L'\\')));
}

TEST(ModulesWindowTest, ListsTheReportAsItIsAfterTheStartToldItsRefusalsOnce) {
    ReportOpener opener;
    // The library's folder is where the system loaded it from.
    opener.report.loaded = {
        {"kernel32.dll", "", 1, true, {{true, "\xB8\xF9", "{00000000-0000-4000-8000-000000000000}"}}},
        {"libpipes.dll", "C:\\modules", 1, false,
         {{true, "Pipes", "{00000000-0000-4000-8000-000000000001}"},
          {false, "Valve", "{00000000-0000-4000-8000-000000000002}"}}},
        {"libempty.dll", "C:\\modules", 1, false, {}},
    };
    opener.report.refused = {{"roads", "cannot find the module roads"},
                             {"D:\\old\\libold.dll", "the module libold.dll was built for version 2"}};
    opener.report.problems = {"the module libpipes.dll threw out of geo2d_module_detach"};
    MainWindow window(opener, L"");
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &AnswerTheBox);
    DesktopDriver driver(window);
    driver.Settle();
    EXPECT_EQ(g_boxes, 1);
    EXPECT_FALSE(g_stuck);
    EXPECT_EQ(g_told, "Some modules could not be loaded; the program goes on without them.\n\n"
                      "cannot find the module roads\n\n"
                      "the module libold.dll was built for version 2\n\n"
                      "the module libpipes.dll threw out of geo2d_module_detach\n\n"
                      "Help > Modules lists every module.");

    std::string summary;
    Rows loaded, refused;
    ASSERT_TRUE(ReadModulesWindow(driver, &summary, &loaded, &refused));
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(summary, "The library and 2 modules loaded; 2 modules refused.");
    const std::string system = SystemFolderOf(L"kernel32.dll");
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(loaded, (Rows{{"kernel32.dll", "1", "layer", u8"根", "{00000000-0000-4000-8000-000000000000}", system},
                            {"libpipes.dll", "1", "layer", "Pipes", "{00000000-0000-4000-8000-000000000001}", "C:\\modules"},
                            {"libpipes.dll", "1", "element", "Valve", "{00000000-0000-4000-8000-000000000002}",
                             "C:\\modules"},
                            {"libempty.dll", "1", "", "(no types)", "", "C:\\modules"}}));
    EXPECT_EQ(refused, (Rows{{"roads", "cannot find the module roads", ""},
                             {"libold.dll", "the module libold.dll was built for version 2", "D:\\old"},
                             {"", "the module libpipes.dll threw out of geo2d_module_detach", ""}}));
}

}  // namespace
}  // namespace geo2d::desktop
