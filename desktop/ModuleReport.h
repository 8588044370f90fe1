// What the desktop host started with of modules, in plain types for the
// windows (see DesktopWorkspace.h for why the windows see no framework
// type): every module that loaded, the library itself first, with its
// types, and every module refused with the reason. Made once per program
// start, before any workspace opens, and kept unchanged for the program's
// life by its maker (the workspace opener).
#pragma once

#include <string>
#include <vector>

namespace geo2d::desktop {

struct ModuleTypeFacts {
    bool layer = true;   // a layer type; false: an element type
    std::string name;    // CP936, as the module named it
    std::string guid;
};

struct LoadedModuleFacts {
    // The file name and the folder it was loaded from, UTF-8; the folder is
    // empty for the library itself, which the system loaded with the program.
    std::string file;
    std::string folder;
    int apiVersion = 0;
    bool library = false;
    std::vector<ModuleTypeFacts> types;
};

struct RefusedModuleFacts {
    std::string name;    // the path or name it was given by, UTF-8
    std::string reason;  // CP936, naming the module and what is wrong
};

struct ModuleReport {
    // False when the program was started with --no-modules: no folder was
    // searched and no module given.
    bool searched = true;
    std::vector<LoadedModuleFacts> loaded;
    std::vector<RefusedModuleFacts> refused;
    // What else went wrong while the modules were tried (a module's detach
    // that threw), CP936.
    std::vector<std::string> problems;
};

}  // namespace geo2d::desktop
