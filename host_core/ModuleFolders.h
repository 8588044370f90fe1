// ModuleFolders: the folders a host looks in for a module named bare, after
// the current folder: the modules folder of the installation the program
// runs from, then the folders a person lists in GEO2D_MODULE_PATH.
// ModuleRegistry searches them (FindModuleFile); the front ends say which.
//
// No state; called on the host's one thread (it reads the environment).
#pragma once

#include <string>
#include <vector>

namespace geo2d::host {

// What separates the folders of GEO2D_MODULE_PATH: ';' on Windows, ':'
// elsewhere, as the system's own lists of folders do.
extern const char kModulePathSeparator;

// The modules folder of the installation that holds the program file
// (UTF-8): <prefix>/lib/geo2d/modules for <prefix>/bin/NAME on Linux, the
// folder "modules" beside NAME.exe on Windows. Empty for an empty path.
std::string InstalledModulesFolder(const std::string& programFile);

// The file in the folder: folder and file joined by the system's
// separator, or file alone for an empty folder.
std::string InFolder(const std::string& folder, const std::string& file);

// Whether there is a folder at path (UTF-8).
bool IsFolder(const std::string& path);

// The running program's file, absolute, in UTF-8; empty when the system
// cannot tell.
std::string ProgramFile();

// The folders of a list in GEO2D_MODULE_PATH's form, in their order, empty
// entries left out.
std::vector<std::string> SplitModulePath(const std::string& list);

// The environment variable's value in UTF-8; empty when it is not set.
std::string EnvironmentText(const char* name);

// What the shell searches, in order: the installed modules folder of the
// running program, then the folders of GEO2D_MODULE_PATH.
std::vector<std::string> ShellModuleFolders();

}  // namespace geo2d::host
