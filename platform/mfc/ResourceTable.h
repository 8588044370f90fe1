// A module's compiled resources: the dialog templates and the version
// information of its resource script, as the build-time resource compiler
// emits them (one table per script, constant data). A module registers its
// tables with its own module state; a dialog looks its template up in the
// tables of the module state current when it runs.
#pragma once

#include <cstddef>

#include "mfc/afxwin.h"

namespace geo2d::mfc {

// One control statement of a dialog template, in template (tab) order.
struct DialogControlResource {
    const char* statement;  // "DEFPUSHBUTTON", "PUSHBUTTON", "LTEXT", "CONTROL", "EDITTEXT", "GROUPBOX"...
    const char* text;       // "" when the statement has none
    int id;                 // -1 for IDC_STATIC
    const char* className;  // "Button", "Static", "Edit", "SysListView32"...
    DWORD style;            // complete: WS_CHILD | WS_VISIBLE | the statement's implied and given styles
    DWORD exStyle;
    short x, y, cx, cy;     // dialog units
};

struct DialogResource {
    UINT id;
    bool extended;          // DIALOGEX (true) or DIALOG
    LANGID language;        // MAKELANGID(primary, sub) of the LANGUAGE in force
    const char* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;     // dialog units
    WORD fontPointSize;     // 0 when the template has no FONT
    const char* fontFace;
    WORD fontWeight;        // 0 when not given (DIALOG templates never give it)
    BYTE fontItalic;
    BYTE fontCharset;
    const DialogControlResource* controls;
    std::size_t controlCount;
    // Where the template was written, for messages: "Geo2DLayerTree.rc:42".
    const char* origin;
};

struct VersionStringResource {
    const char* key;
    const char* value;
};

struct VersionInfoResource {
    UINT id;
    LANGID language;
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlagsMask;
    DWORD fileFlags;
    DWORD fileOS;
    DWORD fileType;
    DWORD fileSubtype;
    const char* stringBlock;  // the StringFileInfo block name, e.g. "080404b0"
    const VersionStringResource* strings;
    std::size_t stringCount;
    WORD translation[2];      // VarFileInfo Translation: language, code page
};

// Everything one resource script compiled to.
struct ResourceTable {
    const char* sourceName;  // the script's file name
    const DialogResource* dialogs;
    std::size_t dialogCount;
    const VersionInfoResource* versionInfo;  // null when the script has none
};

// Adds a table to the resources of a module instance; the table must stay
// valid until the instance is unregistered (it is constant data of the
// module). Called from the module's start-up (static initialisation).
WINUSERAPI void AddModuleResources(HINSTANCE module, const ResourceTable* table);
// The dialog template with this id among the tables of the module; null when
// none holds it (or module is null).
WINUSERAPI const DialogResource* FindDialogResource(HINSTANCE module, UINT id);
// The tables registered for the module, in registration order; null past
// the end.
WINUSERAPI const ResourceTable* ModuleResourceTable(HINSTANCE module, std::size_t index);

// The per-module piece (library geo2d::mfc_module, linked into each module):
// registers a table with that module's own state. The generated source of
// each resource script calls it during static initialisation.
AFX_MODULE_LOCAL void RegisterModuleResources(const ResourceTable* table);

}  // namespace geo2d::mfc
