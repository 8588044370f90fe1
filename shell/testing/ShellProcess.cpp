// What the end-to-end tests' child processes share on both platforms; see
// ShellProcess.h.
#include "ShellProcess.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace geo2d::shell::testing {

std::string ShellBinary() { return GEO2D_SHELL_BINARY; }

// Send ends what it writes with a newline of its own, so one closing newline is dropped here:
// "a\nb\n" still arrives as two lines, while an empty script sends one blank line.
ShellResult RunShell(const std::vector<std::string>& args, const std::string& script, int timeoutSeconds) {
    ShellProcess shell(args);
    std::string lines = script;
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    shell.Send(lines);
    return shell.Finish(timeoutSeconds);
}

std::string ModuleFile(const std::string& name) {
#if defined(_WIN32)
    return "lib" + name + ".dll";
#else
    return "lib" + name + ".so";
#endif
}

std::string WithModuleNames(const std::string& text) {
#if defined(_WIN32)
    std::string out;
    size_t at = 0;
    // Copies the text piece by piece, swapping each ".so" for ".dll"; `at` marks the end of what
    // has been copied.
    for (size_t found = text.find(".so", at); found != std::string::npos; found = text.find(".so", at)) {
        size_t end = found + 3;
        // Takes one version number along with the suffix, so "x.so.1" becomes "x.dll"; of
        // "x.so.1.2" the ".2" stays.
        if (end + 1 < text.size() && text[end] == '.' && std::isdigit(static_cast<unsigned char>(text[end + 1])))
            while (++end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            }
        // A letter or digit right after means a longer word, so ".sort" is kept as it is.
        const bool ends = end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
        out += text.substr(at, found - at) + (ends ? ".dll" : text.substr(found, end - found));
        at = end;
    }
    return out + text.substr(at);
#else
    return text;
#endif
}

std::string AsSystemPath(const std::string& path) {
    std::string system = path;
#if defined(_WIN32)
    for (char& c : system)
        if (c == '/') c = '\\';
#endif
    return system;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened reads as an empty string.
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

size_t Count(const std::string& text, const std::string& part) {
    // An empty part would match at the same place for ever in the loop below, which counts matches
    // without overlap: "aa" is in "aaa" once.
    if (part.empty()) return 0;
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace geo2d::shell::testing
