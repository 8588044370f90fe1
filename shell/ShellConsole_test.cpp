// The shell at a Windows console, as a person uses it: the test gives
// itself a console, starts the real geo2d-shell.exe on it, types each line
// as key events into the console's input (Chinese characters among them,
// as the console delivers them), and reads what the shell wrote back from
// the console's screen buffer. Windows only: on Linux the terminal is
// readline's, and the same grammar is tested through pipes.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "WindowsCommandLine.h"
#include "testing/ShellProcess.h"

namespace geo2d::shell::testing {
namespace {

using geo2d::shell::WideOf;

std::string Utf8Of(const std::wstring& wide) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

// A console of the test's own, with the shell started on it; the test's
// standard handles are given back when it goes.
class ConsoleShell {
public:
    ConsoleShell() {
        m_saved[0] = GetStdHandle(STD_INPUT_HANDLE);
        m_saved[1] = GetStdHandle(STD_OUTPUT_HANDLE);
        m_saved[2] = GetStdHandle(STD_ERROR_HANDLE);
        FreeConsole();
        if (!AllocConsole()) return;
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        m_in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, &inherit, OPEN_EXISTING, 0, nullptr);
        m_out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = m_in;
        startup.hStdOutput = m_out;
        startup.hStdError = m_out;
        const std::wstring binary = WideOf(ShellBinary());
        std::wstring line = L"\"" + binary + L"\" --memory";
        m_bStarted = CreateProcessW(binary.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                    &m_process) != FALSE;
    }
    ConsoleShell(const ConsoleShell&) = delete;
    ConsoleShell& operator=(const ConsoleShell&) = delete;
    ~ConsoleShell() {
        if (m_bStarted) {
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
        for (HANDLE handle : {m_in, m_out})
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        FreeConsole();
        SetStdHandle(STD_INPUT_HANDLE, m_saved[0]);
        SetStdHandle(STD_OUTPUT_HANDLE, m_saved[1]);
        SetStdHandle(STD_ERROR_HANDLE, m_saved[2]);
    }

    bool Started() const { return m_bStarted; }

    // Each character of the line, then Enter, pressed and let go.
    void Type(const std::string& utf8) {
        for (wchar_t c : WideOf(utf8) + L"\r") {
            INPUT_RECORD keys[2] = {};
            for (int k = 0; k < 2; ++k) {
                keys[k].EventType = KEY_EVENT;
                keys[k].Event.KeyEvent.bKeyDown = k == 0;
                keys[k].Event.KeyEvent.wRepeatCount = 1;
                keys[k].Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
                keys[k].Event.KeyEvent.uChar.UnicodeChar = c;
            }
            DWORD written = 0;
            WriteConsoleInputW(m_in, keys, 2, &written);
        }
    }

    // The screen's rows up to the cursor, without their trailing blanks.
    std::string Screen() const {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(m_out, &info)) return std::string();
        std::string screen;
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD got = 0;
            ReadConsoleOutputCharacterW(m_out, &row[0], static_cast<DWORD>(row.size()), COORD{0, y}, &got);
            std::string text = Utf8Of(row.substr(0, got));
            screen += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
        }
        return screen;
    }

    // Waits until the screen shows text, within a bound; the screen then.
    std::string WaitFor(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string screen = Screen();
        while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            screen = Screen();
        }
        return screen;
    }

    // The exit status once the shell has ended, within a bound; -1 if not.
    int Ended() const {
        if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    HANDLE m_saved[3] = {};
    HANDLE m_in = INVALID_HANDLE_VALUE, m_out = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION m_process{};
    bool m_bStarted = false;
};

bool Shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// Lines typed at the console reach the shell whole, Chinese included; what
// it answers, dialogs drawn and errors too, is on the screen as written; a
// line it refuses is reported and the session goes on.
TEST(ShellConsole, TypedLinesAreCommandsAndTheAnswersReachTheScreen) {
    ConsoleShell shell;
    ASSERT_TRUE(shell.Started());
    ASSERT_TRUE(Shows(shell.WaitFor("geo2d>"), u8"geo2d-shell: the 2D layer tree on an in-memory workspace"));
    struct Step {
        std::string typed;
        std::string shown;
    };
    const Step steps[] = {
        {u8"pick / 创建数据层", u8"│ 1 矢量图层       点、线、面要… │"},
        {u8"click 1", u8"│*1 矢量图层"},
        {u8"type 道路", u8"[添加容器] > type 道路"},
        {u8"ok", u8"done: 创建数据层 on #0 /; added #1 /道路"},
        {u8"tree", u8"└─ #1 道路  [矢量图层] visible"},
        {u8"store /한국", u8"\"한\" (U+D55C) cannot be written in code page 936"},
        // Beyond the BMP: two key events, one per half of the surrogate pair.
        {u8"store /道路😀", u8"(U+1F600) cannot be written in code page 936"},
        {u8"store /道路", u8"  alias  \"道路\""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        shell.Type(step.typed);
        const std::string screen = shell.WaitFor(step.shown);
        EXPECT_TRUE(Shows(screen, step.shown)) << screen;
    }
    shell.Type("quit");
    EXPECT_EQ(shell.Ended(), 0);
}

}  // namespace
}  // namespace geo2d::shell::testing
