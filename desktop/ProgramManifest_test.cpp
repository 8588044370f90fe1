// The desktop program as installed declares per-monitor DPI awareness: its
// manifest resource says so, and the system, reading it, makes the
// program's main window per-monitor aware.
//
// Windows only: the desktop host is a Win32 program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ManifestOf(const wchar_t* program) {
    HMODULE image = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) return "";
    std::string text;
    if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (HGLOBAL loaded = LoadResource(image, found))
            text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(image, found));
    FreeLibrary(image);
    return text;
}

// The build's path of the program, as Windows names it (a path from the
// root of the build machine is on drive Z: under Wine).
std::wstring WindowsPath(const char* text) {
    std::wstring wide = *text == '/' ? L"Z:" : L"";
    for (; *text; ++text) wide += *text == '/' ? L'\\' : static_cast<wchar_t>(*text);
    return wide;
}

// The program's main window, once it is there: the one of its process with
// the window class the program registers.
HWND MainWindowOf(DWORD process) {
    for (int tries = 0; tries < 300; ++tries) {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, L"Geo2D.DesktopMain", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process) return window;
        }
        Sleep(100);
    }
    return nullptr;
}

TEST(ProgramManifestTest, TheProgramIsPerMonitorDpiAware) {
    const std::wstring program = WindowsPath(GEO2D_DESKTOP_PROGRAM);
    const std::string manifest = ManifestOf(program.c_str());
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                            "PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;

    std::wstring command = L"\"" + program + L"\" --memory --no-modules";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &started));
    HWND window = MainWindowOf(started.dwProcessId);
    EXPECT_NE(window, nullptr);
    using WindowContext = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using Awareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user = GetModuleHandleW(L"user32.dll");
    auto contextOf = reinterpret_cast<WindowContext>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetWindowDpiAwarenessContext")));
    auto awarenessOf = reinterpret_cast<Awareness>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
    ASSERT_TRUE(contextOf && awarenessOf);
    if (window) {
        EXPECT_EQ(awarenessOf(contextOf(window)), DPI_AWARENESS_PER_MONITOR_AWARE);
    }
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

}  // namespace
