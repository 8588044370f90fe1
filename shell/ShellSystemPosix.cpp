// The shell's operating system on Linux; see ShellSystem.h.
#include "ShellSystem.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace geo2d::shell {

const bool kTabCompletes = true;

// readline edits multibyte UTF-8 input only under a UTF-8 locale.
void PrepareTerminal() {
    // Only LC_CTYPE is touched, so number formatting stays in the "C" locale. The user's own
    // locale is kept when its codeset is UTF-8.
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    // The call above may already have installed a locale with another codeset, so where C.UTF-8 is
    // not available the plain "C" locale is put back.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C");
}

// With argc 0 the range starts at argv itself and is empty, not reversed.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void WriteText(std::FILE* stream, const std::string& utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

std::FILE* OpenForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

bool IsReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::vector<std::string> ProgramModuleFolders() {
    char self[4096];
    // readlink writes no terminating null, so the path is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string path(self, static_cast<size_t>(length));
    // Keeps the separator: /opt/bin/geo gives /opt/bin/ and /opt/bin/../lib/geo2d/modules/.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return {folder, folder + "../lib/geo2d/modules/"};
}

}  // namespace geo2d::shell
