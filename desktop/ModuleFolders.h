// Where the desktop host finds its modules, in the order they load: every
// *.dll of the modules folder beside the program (<program's folder>\modules),
// by name; in a build tree the example module beside the program, when the
// modules folder holds none of its name; every *.dll of the user's own
// folder (%APPDATA%\Geo2D\modules), by name; then those given with
// --module, as given.
// A folder that is not there gives none. Paths are UTF-16, as the system
// gives them. UI thread (it reads the file system).
#pragma once

#include <string>
#include <vector>

namespace geo2d::desktop {

struct ModuleFolders {
    std::wstring program;  // the folder the program is in
    std::wstring user;     // the user's own modules folder
};

// The program's folder and the user's modules folder on this machine.
ModuleFolders ProgramModuleFolders();

// The modules to load: the folders' and then the given ones.
std::vector<std::wstring> ModulesToLoad(const ModuleFolders& folders, const std::vector<std::wstring>& given);

// The example module's file name, as the build names it.
extern const wchar_t* const kExampleModuleFile;

}  // namespace geo2d::desktop
