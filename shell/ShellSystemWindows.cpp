// The shell's operating system on Windows; see ShellSystem.h. Paths and
// arguments cross between UTF-8 and the system's UTF-16 here and nowhere
// else in the shell.
#include "ShellSystem.h"
#include "WindowsCommandLine.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace geo2d::shell {
namespace {

// Passing -1 makes the length count the terminating null: "é" gives 3, and pop_back leaves its two
// bytes. A length of 1 is an empty string and 0 a failed conversion; both return empty.
std::string Utf8Of(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return std::string();
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}

// GetConsoleMode succeeds only on console handles, which tells a console from a pipe, a file or
// the null device.
bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace

const bool kTabCompletes = false;

void PrepareTerminal() {
    // The output code page belongs to the console, not to a stream, so one of the two streams
    // being a console is enough to set it.
    if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) || IsConsole(GetStdHandle(STD_ERROR_HANDLE)))
        SetConsoleOutputCP(CP_UTF8);
    if (IsConsole(GetStdHandle(STD_INPUT_HANDLE))) SetConsoleCP(CP_UTF8);
    // Text mode would turn \n into \r\n on output and take Ctrl+Z as the end of input.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// The wide command line is split as the C runtime splits argv.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(wide[i]));
    // The array and its strings are one block, freed only after each argument has been copied.
    LocalFree(wide);
    return arguments;
}

bool IsTerminal(std::FILE* stream) { return IsConsole(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))); }

void WriteText(std::FILE* stream, const std::string& utf8) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (!IsConsole(handle)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    // WriteConsoleW bypasses the stream's buffer, so text still waiting there must go out first to
    // keep its order.
    std::fflush(stream);
    const std::wstring wide = WideOf(utf8);
    for (size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        // Counted in UTF-16 units: 20000 go out as 8192, 8192 and 3616 when each write is taken
        // whole.
        const DWORD chunk = static_cast<DWORD>(wide.size() - at < 8192 ? wide.size() - at : 8192);
        // Giving up when nothing was written keeps the loop from running forever.
        if (!WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0) return;
        at += written;
    }
}

std::FILE* OpenForReading(const std::string& path) { return _wfopen(WideOf(path).c_str(), L"rb"); }

bool IsReadable(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideOf(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> ProgramModuleFolders() {
    std::wstring self(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size()));
    // A path too long for the buffer is cut and reported with the buffer's full size, so that
    // length counts as failure too.
    if (length == 0 || length >= self.size()) return {};
    self.resize(length);
    const std::string path = Utf8Of(self.c_str());
    const std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    return {folder, folder + "modules\\"};
}

}  // namespace geo2d::shell
