// What a Windows module's resource section holds, read with the system's own
// resource functions (FindResourceEx, LoadResource) and its dialog templates
// decoded (DLGTEMPLATE and DLGTEMPLATEEX), in plain types, so that a test can
// hold it beside our platform's resource table. Windows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace geo2d::resource_section {

struct Entry {
    std::string type;  // "DIALOG", "VERSION", or the type's number or name
    unsigned name = 0;  // numbered resources only; 0 for named ones
    unsigned language = 0;
};

struct Control {
    std::string className;  // a predefined class by its name ("Button", "Edit", "Static"...)
    std::string text;       // CP936 bytes
    int id = 0;             // -1 for IDC_STATIC in both template forms
    std::uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    unsigned id = 0;
    unsigned language = 0;
    bool extended = false;
    std::string caption;  // CP936 bytes
    std::uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int pointSize = 0;  // 0 without DS_SETFONT
    std::string face;
    int weight = 0, italic = 0, charset = 0;  // DIALOGEX only
    std::vector<Control> controls;
};

struct Section {
    std::vector<Entry> entries;   // every resource, by type, name and language
    std::vector<Dialog> dialogs;  // every dialog template, decoded
};

// Reads the module at path as data (its entry point does not run). False,
// with the reason, when it cannot be loaded or a template is malformed.
bool Read(const std::string& path, Section& section, std::string& error);

}  // namespace geo2d::resource_section
