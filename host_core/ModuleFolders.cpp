// The folders a host searches for a module; see ModuleFolders.h.
#include "ModuleFolders.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <cstdlib>
#endif

namespace geo2d::host {
namespace {

#if defined(_WIN32)
const char* const kSeparators = "/\\";
const char kSeparator = '\\';

std::string Utf8(const wchar_t* wide, size_t length) {
    if (length == 0) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &utf8[0], size, nullptr, nullptr);
    return utf8;
}
#else
const char* const kSeparators = "/";
const char kSeparator = '/';
#endif

// path up to (not including) its last folder separator; empty without one.
std::string FolderOf(const std::string& path) {
    const size_t last = path.find_last_of(kSeparators);
    return last == std::string::npos ? std::string() : path.substr(0, last);
}

}  // namespace

#if defined(_WIN32)

const char kModulePathSeparator = ';';

std::string InstalledModulesFolder(const std::string& programFile) {
    if (programFile.empty()) return std::string();
    return FolderOf(programFile) + "\\modules";
}

std::string ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) return Utf8(path.data(), length);
        path.resize(path.size() * 2);
    }
}

std::string EnvironmentText(const char* name) {
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0) return std::string();
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), &value[0], size);
    return length == 0 || length >= size ? std::string() : Utf8(value.data(), length);
}

#else

const char kModulePathSeparator = ':';

std::string InstalledModulesFolder(const std::string& programFile) {
    if (programFile.empty()) return std::string();
    return FolderOf(FolderOf(programFile)) + "/lib/geo2d/modules";
}

std::string ProgramFile() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::string();
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

#endif

std::string InFolder(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    const bool ends = std::string(kSeparators).find(folder.back()) != std::string::npos;
    return ends ? folder + file : folder + kSeparator + file;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

std::vector<std::string> SplitModulePath(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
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
