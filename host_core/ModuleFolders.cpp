// The folders a host searches for a module; see ModuleFolders.h.
#include "ModuleFolders.h"

#include <filesystem>
#include <system_error>

#include "SystemLibrary.h"

namespace geo2d::host {
namespace {

#if defined(_WIN32)
// Makes the list of folders in which a bare module name is looked for. ShellModuleFolders takes
// the running program's path, derives the installation's modules folder from it with
// InstalledModulesFolder, and appends what SplitModulePath finds in the environment. The splitting
// and joining work on text alone, so a folder in the result need not exist.
const char* const kSeparators = "/\\";
const char kSeparator = '\\';
#else
const char* const kSeparators = "/";
const char kSeparator = '/';
#endif

// path up to (not including) its last folder separator; empty without one.
std::string FolderOf(const std::string& path) {
    const size_t last = path.find_last_of(kSeparators);
    // "/geo2d-shell" has its last separator at 0 and gives an empty folder, as a bare name does.
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

}  // namespace

#if defined(_WIN32)

const char kModulePathSeparator = ';';

std::string InstalledModulesFolder(const std::string& programFile) {
    if (programFile.empty()) return std::string();
    return FolderOf(programFile) + "\\modules";
}

#else

const char kModulePathSeparator = ':';

std::string InstalledModulesFolder(const std::string& programFile) {
    // Without this an empty path would come out as /lib/geo2d/modules, a folder at the root.
    if (programFile.empty()) return std::string();
    // The inner call drops the program's name and the outer one its folder:
    // /opt/geo2d/bin/geo2d-shell becomes /opt/geo2d/bin, then /opt/geo2d.
    return FolderOf(FolderOf(programFile)) + "/lib/geo2d/modules";
}

#endif

std::string ProgramFile() { return system::ProgramFile(); }

std::string EnvironmentText(const char* name) { return system::EnvironmentText(name); }

std::string InFolder(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    // On Windows either slash at the end counts, so "C:/mods/" gets no second separator.
    const bool ends = std::string(kSeparators).find(folder.back()) != std::string::npos;
    return ends ? folder + file : folder + kSeparator + file;
}

bool IsFolder(const std::string& path) {
    // With an error code the query does not throw; a path that cannot be examined is simply not a
    // folder.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

std::vector<std::string> SplitModulePath(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
    // After a trailing separator start equals the size: the entry found is empty and dropped, and
    // end + 1 then ends the loop. For "a::b" the entries are [0,1), the empty [2,2), which is
    // skipped, and [3,4).
    while (start <= list.size()) {
        size_t end = list.find(kModulePathSeparator, start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::vector<std::string> ShellModuleFolders() {
    std::vector<std::string> folders;
    const std::string installed = InstalledModulesFolder(ProgramFile());
    if (!installed.empty()) folders.push_back(installed);
    for (const std::string& folder : SplitModulePath(EnvironmentText("GEO2D_MODULE_PATH"))) folders.push_back(folder);
    return folders;
}

}  // namespace geo2d::host
