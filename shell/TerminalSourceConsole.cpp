// The terminal's lines from the Windows console: read as UTF-16 with
// ReadConsoleW (the console's own line editing and history), whatever the
// console's input code page, and turned into UTF-8; see LineSource.h. Tab
// completes nothing here.
#include <windows.h>

#include <cstdio>

#include "LineSource.h"
#include "ShellSystem.h"

namespace geo2d::shell {
namespace {

std::string Utf8Of(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

// Borrows the process's console input handle.
class ConsoleSource : public LineSource {
public:
    ConsoleSource() : m_input(GetStdHandle(STD_INPUT_HANDLE)) {}
    ConsoleSource(const ConsoleSource&) = delete;
    ConsoleSource& operator=(const ConsoleSource&) = delete;

    // False at Ctrl+Z and Enter, or when the console is gone.
    bool ReadLine(const std::string& prompt, std::string* line) override {
        WriteText(stdout, prompt);
        std::fflush(stdout);
        std::wstring wide;
        if (!ReadWide(&wide)) return false;
        *line = Utf8Of(wide);
        ++m_nLine;
        return true;
    }
    int LineNumber() const override { return m_nLine; }
    bool Interactive() const override { return true; }
    std::string Name() const override { return "terminal"; }

private:
    // One line without its line end; false at the end of the input.
    bool ReadWide(std::wstring* wide) {
        wchar_t buffer[512];
        for (;;) {
            DWORD read = 0;
            if (!ReadConsoleW(m_input, buffer, 512, &read, nullptr)) return !wide->empty();
            if (read == 0) return !wide->empty();
            wide->append(buffer, read);
            const size_t end = wide->find(L'\n');
            if (end != std::wstring::npos) {
                wide->resize(end > 0 && (*wide)[end - 1] == L'\r' ? end - 1 : end);
                return *wide != L"\x1A";
            }
        }
    }

    HANDLE m_input;
    int m_nLine = 0;
};

}  // namespace

std::unique_ptr<LineSource> TerminalSource(Completer) { return std::make_unique<ConsoleSource>(); }

}  // namespace geo2d::shell
