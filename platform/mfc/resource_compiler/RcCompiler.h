// The resource compiler of the script subset our modules use: a small
// preprocessor (#include, #define, #undef, #if/#ifdef/#ifndef/#elif/#else/
// #endif, #pragma code_page(65001)), then LANGUAGE, DIALOG and DIALOGEX
// templates with the usual control statements, and VERSIONINFO. The result
// is emitted as a C++ table of the module's resources (platform/mfc/
// ResourceTable.h) whose texts are UTF-8 literals, so the compiler's
// execution character set gives the module's code page.
//
// Anything outside the subset, and anything the platform's resource compiler
// would refuse, is an error with the file, the line and the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace geo2d::rc {

struct Control {
    std::string statement;  // DEFPUSHBUTTON, LTEXT, CONTROL...
    std::string text;
    int id = 0;
    std::string className;
    std::uint32_t style = 0;  // complete, WS_CHILD | WS_VISIBLE included
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int line = 0;
};

struct Dialog {
    std::uint32_t id = 0;
    bool extended = false;
    std::uint16_t language = 0;
    std::string caption;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool hasFont = false;
    int fontPointSize = 0;
    std::string fontFace;
    int fontWeight = 0;
    int fontItalic = 0;
    int fontCharset = 0;
    std::vector<Control> controls;
    std::string file;
    int line = 0;
};

struct VersionInfo {
    std::uint32_t id = 0;
    std::uint16_t language = 0;
    std::uint16_t fileVersion[4] = {0, 0, 0, 0};
    std::uint16_t productVersion[4] = {0, 0, 0, 0};
    std::uint32_t fileFlagsMask = 0;
    std::uint32_t fileFlags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;
    std::string stringBlock;
    std::vector<std::pair<std::string, std::string>> strings;
    std::uint16_t translation[2] = {0, 0};
};

struct Script {
    std::vector<Dialog> dialogs;
    std::optional<VersionInfo> versionInfo;
    std::vector<std::string> files;  // the script and every file it included
};

struct Error {
    std::string file;
    int line = 0;
    std::string reason;
    // "file:line: error: reason"
    std::string Format() const;
};

// Reads a file's bytes; false when it cannot be opened.
using FileReader = std::function<bool(const std::string& path, std::string* content)>;
FileReader DiskReader();

// Compiles the script at path. On failure answers false and fills *error.
bool Compile(const std::string& path, const FileReader& reader, Script* script, Error* error);

// The C++ source of the table: includes tableHeader, defines the table and
// registers it with the module's state during static initialisation.
std::string EmitTable(const Script& script, const std::string& sourceName, const std::string& tableHeader);
// A make-style dependency line: "output: file file...".
std::string EmitDepfile(const Script& script, const std::string& output);

}  // namespace geo2d::rc
